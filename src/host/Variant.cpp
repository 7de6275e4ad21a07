#include "host/Variant.h"

#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "host/AutomationError.h"
#include "host/Clock.h"

namespace host {
namespace {

namespace chr = std::chrono;

// Day 0 of the host's serial numbers: 30 December 1899 (proleptic Gregorian calendar).
constexpr chr::sys_days kSerialEpoch{chr::year{1899} / chr::December / 30};

// The serial number of a day. A day past the end of its month counts on into the next one.
constexpr long SerialDay(int year, int month, int day) {
    // Counts from the first of the month and adds day - 1, so SerialDay(1899, 12, 30) is 0 and
    // SerialDay(2024, 1, 32) equals SerialDay(2024, 2, 1).
    const chr::year_month_day first{chr::year{year} / chr::month{static_cast<unsigned>(month)} / 1};
    return (chr::sys_days{first} - kSerialEpoch).count() + day - 1;
}

// The serial numbers of 01.01.0100 00:00 and of the end of 31.12.9999.
constexpr double kFirstSerial = SerialDay(100, 1, 1);
// One past the last day, so the range [kFirstSerial, kEndSerial) includes every time of
// 31.12.9999.
constexpr double kEndSerial = SerialDay(9999, 12, 31) + 1;
static_assert(kFirstSerial == -657434.0 && kEndSerial == 2958466.0);

// The bounds of a 64-bit integer as doubles: [-2^63, 2^63).
constexpr double kInt64Low = -9223372036854775808.0;
// Exclusive bound: 2^63 is not an int64, and INT64_MAX converted to double rounds up to it, so
// only values below it convert.
constexpr double kInt64High = 9223372036854775808.0;

[[noreturn]] void TypeMismatch() {
    throw AutomationError(err::TypeMismatch, "Variant", "Typen unverträglich");
}

// A text that the number rule does not read: the message shows the text as given.
[[noreturn]] void NoNumber(const std::string& text) {
    throw AutomationError(err::TypeMismatch, "Variant",
                          "Typen unverträglich: \"" + text + "\" ist keine eindeutige Zahl");
}

[[noreturn]] void Overflow() { throw AutomationError(err::Overflow, "Variant", "Überlauf"); }

// A whole number held in a double as a 64-bit integer; overflow when it does not fit.
std::int64_t ToInt64(double whole) {
    // Written with a negated range test so that NaN, which fails both comparisons, is also
    // reported as overflow.
    if (!(whole >= kInt64Low && whole < kInt64High)) Overflow();
    return static_cast<std::int64_t>(whole);
}

// Two-digit field for the month, day and time parts, e.g. 5 -> "05".
std::string Two(int v) { return ZeroPadded(v, 2); }

}  // namespace

Date Date::FromParts(int year, int month, int day, int hour, int minute, int second) {
    const long days = SerialDay(year, month, day);
    const double secs = hour * 3600.0 + minute * 60.0 + second;
    // The time of day becomes the fraction: 12:00:00 adds 43200 / 86400 = 0.5.
    return Date{static_cast<double>(days) + secs / 86400.0};
}

Date Date::Now() {
    // When SetClock yields an instant, it replaces the system clock.
    if (const auto set = SetClock()) return *set;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // POSIX localtime_r fills a caller-owned tm; its years count from 1900 and its months from 0,
    // hence the corrections below.
    localtime_r(&t, &tm);
    return FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                     tm.tm_sec);
}

Date Date::Today() {
    // Split followed by FromParts without the time parts drops the time of day.
    auto p = Now().Split();
    return FromParts(p.year, p.month, p.day);
}

Date Date::FromSerial(double serial) {
    if (!(serial >= kFirstSerial && serial < kEndSerial)) Overflow();
    return Date{serial};
}

Date::Parts Date::Split() const {
    if (!(serial >= kFirstSerial && serial < kEndSerial)) Overflow();
    // floor keeps the time part non-negative for days before the epoch: -0.25 gives day -1 at
    // 18:00.
    double dayPart = std::floor(serial);
    long secs = std::lround((serial - dayPart) * 86400.0);
    long days = static_cast<long>(dayPart);
    // lround can round a fraction just below 1 up to a whole day: 45000.999999 gives 86400
    // seconds, carried into day 45001 at 00:00:00.
    if (secs >= 86400) {
        secs -= 86400;
        ++days;
    }
    const chr::year_month_day ymd{kSerialEpoch + chr::days{days}};
    Parts p{};
    p.year = static_cast<int>(ymd.year());
    p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>((secs % 3600) / 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

bool Date::HasTime() const {
    auto p = Split();
    return p.hour || p.minute || p.second;
}

std::string Date::Format(std::string_view pattern) const {
    const Parts p = Split();
    std::string out;
    size_t i = 0;
    // Tokens are tried in the order below at each position and matched case-sensitively, so "MM"
    // is the month and "mm" the minute; a lone "yy" is copied character by character.
    auto starts = [&](std::string_view tok) { return pattern.substr(i, tok.size()) == tok; };
    while (i < pattern.size()) {
        if (starts("yyyy")) {
            out += ZeroPadded(p.year, 4);
            i += 4;
        } else if (starts("MM")) {
            out += Two(p.month), i += 2;
        } else if (starts("dd")) {
            out += Two(p.day), i += 2;
        } else if (starts("HH") || starts("hh")) {
            out += Two(p.hour), i += 2;
        } else if (starts("mm")) {
            out += Two(p.minute), i += 2;
        } else if (starts("ss")) {
            out += Two(p.second), i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

std::string ZeroPadded(int value, int width) {
    const bool negative = value < 0;
    // Negating after widening to long long also works for INT_MIN.
    const std::string digits = std::to_string(negative ? -static_cast<long long>(value) : value);
    // The sign takes one of the width's places: ZeroPadded(-5, 3) gives "-05".
    const long zeros = width - static_cast<long>(digits.size()) - (negative ? 1 : 0);
    std::string out = negative ? "-" : "";
    if (zeros > 0) out.append(static_cast<size_t>(zeros), '0');
    return out + digits;
}

std::string FormatNumber(double value) {
    // NaN and infinities have no text form here and show as "0".
    if (std::isnan(value) || std::isinf(value)) return "0";
    char buf[64];
    // 15 significant digits, as the host shows doubles; no exponent for everyday values.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    // Where %.15g chose an exponent, the number is printed again in fixed notation, trailing zeros
    // and point cut: 1e20 gives "100000000000000000000", 1e-7 gives "0.0000001", and anything
    // below 5e-11 ends as "0".
    if (s.find('e') != std::string::npos) {
        // Every digit of a large number (up to 309 before the point).
        s.assign(static_cast<size_t>(std::snprintf(nullptr, 0, "%.10f", value)), '\0');
        std::snprintf(s.data(), s.size() + 1, "%.10f", value);
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

std::string FormatCurrency(Currency value) {
    // Round the four stored decimals to two, half away from zero.
    std::int64_t cents = value.scaled >= 0 ? (value.scaled + 50) / 100 : (value.scaled - 50) / 100;
    const bool neg = cents < 0;
    // The magnitude is formed without negating cents itself.
    std::uint64_t a =
        neg ? static_cast<std::uint64_t>(-(cents + 1)) + 1 : static_cast<std::uint64_t>(cents);
    std::string s = std::to_string(a / 100) + "," + Two(static_cast<int>(a % 100));
    return neg ? "-" + s : s;
}

namespace {

bool AllDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// German thousands grouping of a whole part: 1 to 3 digits (the first no zero), then
// one or more groups of "." and exactly 3 digits. The digits without the points.
bool GroupedThousands(std::string_view s, std::string& digits) {
    const auto first = s.find('.');
    // A leading "0" is refused so that "0.125" is read as a decimal point and not as thousands.
    if (first == std::string_view::npos || first == 0 || first > 3 || s[0] == '0') return false;
    digits.assign(s.substr(0, first));
    for (std::size_t i = first; i < s.size(); i += 4) {
        // Each step needs a "." and three more characters: "12.345.678" passes; "1.00" (too short)
        // and "1.0000" (no "." where the next group should start) fail.
        if (s[i] != '.' || s.size() - i < 4) return false;
        digits.append(s.substr(i + 1, 3));
    }
    // Only here are the collected characters checked to be digits.
    return AllDigits(digits);
}

}  // namespace

std::optional<NumberText> ReadNumberText(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    std::string_view s = text.substr(b, e - b);
    NumberText n;
    // One sign at most; "-" alone is refused at the end, as whole and fraction stay empty.
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        n.negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Exponent ("1,5E3"), only behind a mantissa without thousands points.
    const auto ePos = s.find_first_of("eE");
    std::string_view mantissa = s.substr(0, ePos);
    if (ePos != std::string_view::npos) {
        std::string_view exp = s.substr(ePos + 1);
        bool negativeExp = false;
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
            negativeExp = exp[0] == '-';
            exp.remove_prefix(1);
        }
        // At most four exponent digits, so stoi below cannot overflow.
        if (exp.empty() || exp.size() > 4 || !AllDigits(exp)) return std::nullopt;
        std::string grouped;
        // With an exponent, a mantissa that has both separators or looks like thousands is refused
        // rather than guessed.
        if ((mantissa.find(',') != std::string_view::npos &&
             mantissa.find('.') != std::string_view::npos) ||
            GroupedThousands(mantissa, grouped))
            return std::nullopt;  // "1.000,5e3", "1.000e3": thousands or a decimal point?
        n.exponent = std::stoi(std::string(exp)) * (negativeExp ? -1 : 1);
    }
    const auto comma = mantissa.find(',');
    const auto point = mantissa.find('.');
    if (comma != std::string_view::npos) {
        // Decimal comma; points only as thousands separators in front of it.
        if (mantissa.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
        const std::string_view whole = mantissa.substr(0, comma);
        n.fraction.assign(mantissa.substr(comma + 1));
        // A whole part with points must be proper thousands grouping: "1.000,50" gives whole
        // "1000", fraction "50"; "1.00,5" is refused.
        if (whole.find('.') == std::string_view::npos)
            n.whole.assign(whole);
        else if (!GroupedThousands(whole, n.whole))
            return std::nullopt;
        if (n.fraction.empty()) return std::nullopt;  // "12,"
    } else if (point != std::string_view::npos) {
        // Thousands grouping is tried first, so "1.000" is 1000; "1.5" and "1234.56" fail the
        // grouping and fall to the decimal point.
        if (ePos == std::string_view::npos && GroupedThousands(mantissa, n.whole)) {
            // "1.000", "12.345.678": thousands, as a German text means them
        } else if (mantissa.find('.', point + 1) == std::string_view::npos) {
            // "12.5", "0.125", "1234.56": a decimal point, as files write it
            n.whole.assign(mantissa.substr(0, point));
            n.fraction.assign(mantissa.substr(point + 1));
            if (n.fraction.empty()) return std::nullopt;  // "12."
        } else {
            return std::nullopt;  // "1.23.4"
        }
    } else {
        n.whole.assign(mantissa);
    }
    // An empty whole part is allowed when a fraction exists: ",5" reads as 0.5.
    if ((n.whole.empty() && n.fraction.empty()) || !AllDigits(n.whole) || !AllDigits(n.fraction))
        return std::nullopt;
    return n;
}

bool ParseNumber(std::string_view text, double& out) {
    const auto n = ReadNumberText(text);
    if (!n) return false;
    // The parts are rebuilt as plain C-locale text for from_chars: "-1.000,5" becomes "-1000.5",
    // and an empty whole part becomes "0".
    std::string plain = (n->negative ? "-" : "") + (n->whole.empty() ? "0" : n->whole);
    if (!n->fraction.empty()) plain += "." + n->fraction;
    if (n->exponent) plain += "e" + std::to_string(n->exponent);
    double v = 0;
    auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    // A result that is not finite, e.g. from "1e9999", is refused.
    if (ec != std::errc() || ptr != plain.data() + plain.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseCurrency(std::string_view text, Currency& out) {
    const auto n = ReadNumberText(text);
    if (!n) return false;
    // The digits and where the decimal point stands among them; four decimals are kept,
    // the fifth rounds half away from zero.
    const std::string digits = n->whole + n->fraction;
    // The decimal point's place among the digits, moved by the exponent: "1,5E3" has digits "15"
    // and point 4.
    const long point = static_cast<long>(n->whole.size()) + n->exponent;
    const long keep = point + 4;  // digits that make the scaled value
    std::int64_t scaled = 0;
    constexpr std::int64_t kLimit = INT64_MAX / 10;
    // Digits past the text count as zero: "1,5E3" gives keep 8 and scaled 15000000, i.e.
    // 1500.0000.
    for (long i = 0; i < keep; ++i) {
        const int d =
            i < static_cast<long>(digits.size()) ? digits[static_cast<size_t>(i)] - '0' : 0;
        // Refuses before scaled * 10 + d could pass INT64_MAX.
        if (scaled > kLimit || (scaled == kLimit && d > INT64_MAX % 10)) return false;
        scaled = scaled * 10 + d;
    }
    // The first digit not kept decides the rounding: "12,345678" keeps 123456 and rounds up to
    // 123457 on the "7". With keep 0 the loop never runs: "5e-5" gives 0 and rounds to 1, i.e.
    // 0.0001.
    if (keep >= 0 && keep < static_cast<long>(digits.size()) &&
        digits[static_cast<size_t>(keep)] >= '5') {
        if (scaled == INT64_MAX) return false;
        ++scaled;
    }
    // Negating a value at most INT64_MAX always fits.
    out = Currency{n->negative ? -scaled : scaled};
    return true;
}

bool ParseDate(std::string_view text, Date& out) {
    // Only blanks are trimmed; a tab makes every form fail.
    std::string s(text);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0, n = 0;
    // Target of %1s: when any text follows the date, sscanf fills it and returns one more than the
    // form's field count, so that form fails.
    char rest[2];
    auto valid = [&] {
        // Years below 100 are refused, so "5.3.24" is no date.
        if (m < 1 || m > 12 || d < 1 || d > 31 || y < 100 || y > 9999) return false;
        if (hh < 0 || hh > 23 || mi < 0 || mi > 59 || ss < 0 || ss > 59) return false;
        // year_month_day::ok rejects days the month lacks, e.g. 31.02.2024.
        return chr::year_month_day{chr::year{y}, chr::month{static_cast<unsigned>(m)},
                                   chr::day{static_cast<unsigned>(d)}}
            .ok();
    };
    // Each form with the number of fields it must fill; %1s catches trailing rubbish.
    struct Form {
        const char* fmt;
        int fields;
        bool dayFirst;
    };
    // Forms are tried in order until one fills exactly its fields: "05.03.2024 14:07" returns 5
    // from the first form and so is matched by the second.
    static constexpr Form kForms[] = {
        {"%d.%d.%d %d:%d:%d%1s", 6, true},  {"%d.%d.%d %d:%d%1s", 5, true},
        {"%d.%d.%d%1s", 3, true},           {"%d-%d-%d %d:%d:%d%1s", 6, false},
        {"%d-%d-%dT%d:%d:%d%1s", 6, false}, {"%d-%d-%d %d:%d%1s", 5, false},
        {"%d-%d-%d%1s", 3, false},
    };
    for (const Form& f : kForms) {
        // A failed form can already have stored hour and minute; they are reset before the next
        // attempt.
        hh = mi = ss = 0;
        n = f.dayFirst ? std::sscanf(s.c_str(), f.fmt, &d, &m, &y, &hh, &mi, &ss, rest)
                       : std::sscanf(s.c_str(), f.fmt, &y, &m, &d, &hh, &mi, &ss, rest);
        if (n == f.fields && valid()) {
            out = Date::FromParts(y, m, d, hh, mi, ss);
            return true;
        }
    }
    return false;
}

bool Variant::IsNumeric() const {
    auto t = type();
    return t == Type::Long || t == Type::Double || t == Type::Currency;
}

std::string Variant::ToText() const {
    switch (type()) {
        case Type::Empty:
        case Type::Null:
            return {};
        case Type::Boolean:
            // Boolean text is German, matching ToBool, which also reads it back.
            return std::get<bool>(v_) ? "Wahr" : "Falsch";
        case Type::Long:
            return std::to_string(std::get<std::int64_t>(v_));
        case Type::Double:
            return FormatNumber(std::get<double>(v_));
        case Type::Currency:
            return FormatCurrency(std::get<host::Currency>(v_));
        case Type::Text:
            return std::get<std::string>(v_);
        case Type::Date: {
            const auto& d = std::get<host::Date>(v_);
            // The time is shown only when Split finds a non-zero hour, minute or second.
            return d.HasTime() ? d.Format("dd.MM.yyyy HH:mm:ss") : d.Format("dd.MM.yyyy");
        }
    }
    return {};
}

double Variant::ToDouble() const {
    switch (type()) {
        case Type::Empty:
        case Type::Null:
            return 0.0;
        case Type::Boolean:
            // True reads as -1.
            return std::get<bool>(v_) ? -1.0 : 0.0;
        case Type::Long:
            return static_cast<double>(std::get<std::int64_t>(v_));
        case Type::Double:
            return std::get<double>(v_);
        case Type::Currency:
            return std::get<host::Currency>(v_).ToDouble();
        case Type::Date:
            return std::get<host::Date>(v_).serial;
        case Type::Text: {
            double d = 0;
            // Text must be a whole number as ReadNumberText reads it; otherwise error 13 naming
            // the text.
            if (!ParseNumber(std::get<std::string>(v_), d)) NoNumber(std::get<std::string>(v_));
            return d;
        }
    }
    return 0.0;
}

std::int64_t Variant::ToLong() const {
    // A Long is returned as is, keeping values beyond the 53 bits a double holds exactly.
    if (type() == Type::Long) return std::get<std::int64_t>(v_);
    // nearbyint in the default rounding mode rounds halves to even: 2.5 gives 2, 3.5 gives 4.
    return ToInt64(std::nearbyint(ToDouble()));
}

bool Variant::ToBool() const {
    switch (type()) {
        case Type::Boolean:
            return std::get<bool>(v_);
        case Type::Text: {
            // Case-insensitive in ASCII: "WAHR" and "True" both read as true; other text must be a
            // number and is true when not zero.
            std::string s = std::get<std::string>(v_);
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (s == "true" || s == "wahr") return true;
            if (s == "false" || s == "falsch") return false;
            return ToDouble() != 0.0;
        }
        default:
            return ToDouble() != 0.0;
    }
}

Date Variant::ToDate() const {
    switch (type()) {
        case Type::Date:
            return std::get<host::Date>(v_);
        case Type::Text: {
            Date d;
            if (!ParseDate(std::get<std::string>(v_), d)) TypeMismatch();
            return d;
        }
        case Type::Empty:
            // Empty reads as serial 0, 30.12.1899 00:00.
            return Date{};
        case Type::Null:
        case Type::Boolean:
            TypeMismatch();
        default:
            // Numbers are taken as serials and checked by FromSerial's range.
            return Date::FromSerial(ToDouble());
    }
}

Currency Variant::ToCurrency() const {
    if (type() == Type::Currency) return std::get<host::Currency>(v_);
    if (const auto* t = std::get_if<std::string>(&v_)) {
        Currency c;
        if (ParseCurrency(*t, c)) return c;
        // Text that is a number yet fails ParseCurrency failed on range, so overflow and not a
        // type mismatch.
        if (ReadNumberText(*t)) Overflow();  // a number, but beyond the currency's range
        NoNumber(*t);
    }
    if (type() == Type::Long) {  // exact, also where a double would round
        std::int64_t scaled = 0;
        // GCC/Clang builtin: the multiplication by 10000 is exact and reports overflow instead of
        // wrapping.
        if (__builtin_mul_overflow(std::get<std::int64_t>(v_), std::int64_t{10000}, &scaled))
            Overflow();
        return Currency{scaled};
    }
    // std::round rounds half away from zero: 1.23456 gives 12345.6, stored as 12346.
    return Currency{ToInt64(std::round(ToDouble() * 10000.0))};
}

}  // namespace host
