// The value type of the host database: what a field, a property, a persistent
// variable or an evaluated expression yields.
//
// Conversions behave like a host running in a German locale:
//   number -> text   decimal comma, no thousands separator ("1234,5")
//   currency -> text exactly two decimals ("1234,56")
//   date -> text     "dd.mm.yyyy", with " hh:mm:ss" when the value has a time part
//   boolean -> text  "Wahr" / "Falsch"
// Text -> number and text -> currency follow one rule, ReadNumberText below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace host {

// A point in time as the host keeps it: days since 30 December 1899, the fraction being
// the time of day. Two dates are equal only when day and time are equal.
struct Date {
    double serial = 0.0;

    static Date FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                          int second = 0);
    static Date Now();  // the system clock, or the instant KMDTA_NOW sets (host/Clock.h)
    static Date Today();
    // The date of a serial number; error 6 (overflow) outside 01.01.0100 to 31.12.9999.
    static Date FromSerial(double serial);

    struct Parts {
        int year, month, day, hour, minute, second;
    };
    Parts Split() const;  // error 6 (overflow) outside the range of FromSerial
    bool HasTime() const;

    // Tokens: yyyy, MM (month), dd, HH or hh (hour, 24-hour clock), mm (minute), ss.
    // Anything else is copied.  Format("yyyy-MM-dd_hh-mm-ss") -> "2024-03-05_14-07-09".
    std::string Format(std::string_view pattern) const;

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

// Money with four decimals in a 64-bit integer, as the host stores currency fields.
struct Currency {
    std::int64_t scaled = 0;  // value * 10000
    static Currency FromCents(std::int64_t cents) { return {cents * 100}; }
    double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
    friend bool operator==(const Currency&, const Currency&) = default;
};

struct Empty {
    friend bool operator==(const Empty&, const Empty&) = default;
};
struct Null {
    friend bool operator==(const Null&, const Null&) = default;
};

class Variant {
public:
    enum class Type { Empty, Null, Boolean, Long, Double, Currency, Text, Date };

    Variant() = default;
    Variant(Null) : v_(Null{}) {}
    Variant(bool b) : v_(b) {}
    Variant(int i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(long i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(double d) : v_(d) {}
    Variant(host::Currency c) : v_(c) {}
    Variant(host::Date d) : v_(d) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}
    Variant(const char* s) : v_(std::string(s)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool IsEmpty() const { return type() == Type::Empty; }
    bool IsNull() const { return type() == Type::Null; }
    bool IsNumeric() const;  // Long, Double, Currency

    // Conversions; each throws AutomationError 13 ("Typen unverträglich", for a text
    // followed by the text as given) where the value cannot be read as the target type, and
    // 6 ("Überlauf") where it lies beyond the target's range. Empty and Null read as "", 0,
    // false.
    std::string ToText() const;
    double ToDouble() const;
    std::int64_t ToLong() const;  // rounds half to even, like the host
    bool ToBool() const;
    host::Date ToDate() const;
    host::Currency ToCurrency() const;

    const std::string* AsText() const { return std::get_if<std::string>(&v_); }
    // The text held, to be changed in place (keeps its storage); nullptr for other types.
    std::string* AsText() { return std::get_if<std::string>(&v_); }

    // Same type and value; texts compare exactly.
    friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

private:
    std::variant<Empty, Null, bool, std::int64_t, double, host::Currency, std::string, host::Date>
        v_;
};

// German-locale number formatting and parsing shared by Variant and the expression
// language. ParseNumber returns false when the text is not a number as a whole.
std::string FormatNumber(double value);
// value with at least width characters, zeros in front, as printf "%0*d" gives it.
std::string ZeroPadded(int value, int width);
std::string FormatCurrency(Currency value);
// The one rule for numbers and amounts given as text, used by every conversion from text
// (Variant::ToDouble, ToCurrency, the expression language, the DTAUS amounts, imports):
//   - blanks and tabs around the text are ignored, a "+" or "-" may lead;
//   - a "," is the decimal comma; "." in front of it separate thousands and must stand
//     between groups of three digits: "12,50" = 12.5, "1.000,50" = 1000.5;
//   - without a ",", points that stand between groups of three digits (the first group
//     1 to 3 digits, not beginning with 0) separate thousands: "1.000" = 1000,
//     "1.234.567" = 1234567;
//   - any other single "." is a decimal point, as files and the command line write
//     numbers: "12.5", "1234.56", "0.125";
//   - an exponent ("1,5E3", "2e-2") may follow a mantissa without thousands points.
// Everything else is no number and is refused, never read as some other value: "12,"
// "1.00,5", "1,234.56", "1.23.4", "1,2,3", "12a", "".
struct NumberText {
    bool negative = false;
    std::string whole;     // digits before the decimal separator, may be empty
    std::string fraction;  // digits after it, may be empty
    int exponent = 0;
};
std::optional<NumberText> ReadNumberText(std::string_view text);
// ReadNumberText as a double; false when the text is not a number as a whole.
bool ParseNumber(std::string_view text, double& out);
// ReadNumberText as currency, exactly (no binary rounding): four decimals kept, the fifth
// rounded half away from zero. False for no number or a value currency cannot hold.
bool ParseCurrency(std::string_view text, Currency& out);
// Parses "dd.mm.yyyy", "d.m.yyyy", "yyyy-mm-dd", each with an optional " hh:mm[:ss]".
bool ParseDate(std::string_view text, Date& out);

}  // namespace host
