/*
 * Gives the expression operators their meaning on host Variants. Apply sends comparisons to
 * Compare, handles joining texts and date arithmetic, and passes the rest to Numeric. Numeric
 * picks whole-number, currency or double arithmetic from the operand types. Whole-number and
 * currency results are 64-bit integers checked for overflow, double results must stay finite, and
 * each failure throws an AutomationError.
 */
#include "hostdb/expr/Operators.h"

#include <cmath>

#include "host/AutomationError.h"
#include "hostdb/expr/Text.h"

namespace hostdb::expr {
namespace {

using host::Variant;
using VT = Variant::Type;

bool IsBlank(const Variant& v) { return v.IsEmpty() || v.IsNull(); }
bool IsText(const Variant& v) { return v.type() == VT::Text; }
bool IsDate(const Variant& v) { return v.type() == VT::Date; }

template <typename T>
int Sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The number a value stands for in a comparison; false for a text that is no number.
bool AsNumber(const Variant& v, double& out) {
    if (IsText(v)) {
        if (IsBlank(v)) return false;
        return host::ParseNumber(*v.AsText(), out);
    }
    out = v.ToDouble();
    return true;
}

[[noreturn]] void DivisionByZero() {
    throw host::AutomationError(host::err::EvaluationError, "hostdb", "Division durch Null");
}

[[noreturn]] void Overflow() {
    throw host::AutomationError(host::err::Overflow, "hostdb", "Überlauf");
}

// x op y for whole numbers (Add, Sub or Mul); overflow when the result leaves 64 bits.
std::int64_t Whole(BinaryOp op, std::int64_t x, std::int64_t y) {
    std::int64_t r = 0;
    // These GCC/Clang builtins report wrap-around instead of leaving it undefined, so INT64_MAX +
    // 1 raises Overflow.
    const bool over = op == BinaryOp::Add   ? __builtin_add_overflow(x, y, &r)
                      : op == BinaryOp::Sub ? __builtin_sub_overflow(x, y, &r)
                                            : __builtin_mul_overflow(x, y, &r);
    if (over) Overflow();
    return r;
}

// A result of double arithmetic; overflow when it left the range of a double.
Variant Finite(double d) {
    // Infinity and NaN both fail, e.g. 1e308 * 10.
    if (!std::isfinite(d)) Overflow();
    return Variant(d);
}

Variant Numeric(BinaryOp op, const Variant& a, const Variant& b) {
    const VT ta = a.type(), tb = b.type();
    // Blank operands count as whole numbers, so Empty + 5 stays a Long.
    const bool longs = (ta == VT::Long || ta == VT::Boolean || IsBlank(a)) &&
                       (tb == VT::Long || tb == VT::Boolean || IsBlank(b));
    // Currency applies only when neither side is a double or a text: Currency + Long stays
    // currency, while Currency + Double becomes a double.
    const bool currency = (ta == VT::Currency || tb == VT::Currency) && ta != VT::Double &&
                          tb != VT::Double && !IsText(a) && !IsText(b);
    if (op == BinaryOp::Div) {
        const double d = b.ToDouble();
        // Division always uses doubles, so 7 / 2 gives 3.5. Only a zero divisor is checked before
        // dividing.
        if (d == 0.0) DivisionByZero();
        return Finite(a.ToDouble() / d);
    }
    if (longs) return Variant(static_cast<long long>(Whole(op, a.ToLong(), b.ToLong())));
    if (currency) {
        const std::int64_t x = a.ToCurrency().scaled, y = b.ToCurrency().scaled;
        if (op != BinaryOp::Mul) return Variant(host::Currency{Whole(op, x, y)});
        // Four decimals times four decimals: back to four, rounded half away from zero.
        const double scaled = std::round(static_cast<double>(x) * static_cast<double>(y) / 1e4);
        // For example, 1.5 × 2 in scaled form is 15000 × 20000 / 1e4 = 30000, which is 3.0000. The
        // negated range test also rejects NaN, and 2^63 itself is excluded because it does not
        // fit.
        if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) Overflow();
        return Variant(host::Currency{static_cast<std::int64_t>(scaled)});
    }
    const double x = a.ToDouble(), y = b.ToDouble();
    switch (op) {
        case BinaryOp::Add:
            return Finite(x + y);
        case BinaryOp::Sub:
            return Finite(x - y);
        default:
            return Finite(x * y);
    }
}

}  // namespace

int Compare(const Variant& a, const Variant& b) {
    // Two blank values are equal before any type is checked.
    if (IsBlank(a) && IsBlank(b)) return 0;
    if (IsText(a) || IsText(b)) {
        const Variant& other = IsText(a) ? b : a;
        if (IsBlank(other) || IsText(other)) return CompareNoCase(a.ToText(), b.ToText());
        // A text against a date compares as dates only when the text parses. Otherwise both sides
        // compare as text.
        if (IsDate(other)) {
            host::Date da, db;
            const bool ok = IsText(a) ? host::ParseDate(*a.AsText(), da) : (da = a.ToDate(), true);
            const bool okb = IsText(b) ? host::ParseDate(*b.AsText(), db) : (db = b.ToDate(), true);
            if (ok && okb) return Sign(da.serial, db.serial);
            return CompareNoCase(a.ToText(), b.ToText());
        }
        double x = 0, y = 0;
        // "10" against 9 compares 10 with 9. "abc" against 9 falls back to comparing the texts of
        // both sides.
        if (AsNumber(a, x) && AsNumber(b, y)) return Sign(x, y);
        return CompareNoCase(a.ToText(), b.ToText());
    }
    // Pairs of Currency values and pairs of Long values compare exactly in 64 bits. Mixed types,
    // such as Long against Currency, compare as doubles.
    if (a.type() == VT::Currency && b.type() == VT::Currency)
        return Sign(a.ToCurrency().scaled, b.ToCurrency().scaled);
    if (a.type() == VT::Long && b.type() == VT::Long) return Sign(a.ToLong(), b.ToLong());
    return Sign(a.ToDouble(), b.ToDouble());
}

Variant Apply(BinaryOp op, const Variant& a, const Variant& b) {
    switch (op) {
        case BinaryOp::Eq:
            return Variant(Compare(a, b) == 0);
        case BinaryOp::Ne:
            return Variant(Compare(a, b) != 0);
        case BinaryOp::Lt:
            return Variant(Compare(a, b) < 0);
        case BinaryOp::Gt:
            return Variant(Compare(a, b) > 0);
        case BinaryOp::Le:
            return Variant(Compare(a, b) <= 0);
        case BinaryOp::Ge:
            return Variant(Compare(a, b) >= 0);
        case BinaryOp::Concat:
            return Variant(a.ToText() + b.ToText());
        default:
            break;
    }
    // Two texts join with +, but text + number goes to Numeric, which converts the text.
    if (op == BinaryOp::Add && IsText(a) && IsText(b)) return Variant(a.ToText() + b.ToText());
    if ((op == BinaryOp::Add || op == BinaryOp::Sub) && IsDate(a)) {
        // date - date gives the difference of the serials as a double, not as a date.
        if (op == BinaryOp::Sub && IsDate(b)) return Variant(a.ToDouble() - b.ToDouble());
        const double d = b.ToDouble();
        return Variant(host::Date::FromSerial(a.ToDouble() + (op == BinaryOp::Add ? d : -d)));
    }
    // number + date also gives a date, while number - date is left to Numeric.
    if (op == BinaryOp::Add && IsDate(b))
        return Variant(host::Date::FromSerial(a.ToDouble() + b.ToDouble()));
    return Numeric(op, a, b);
}

Variant Negate(const Variant& v) {
    switch (v.type()) {
        case VT::Long:
            // Subtracting from zero makes the minimum 64-bit value raise Overflow instead of
            // wrapping.
            return Variant(static_cast<long long>(Whole(BinaryOp::Sub, 0, v.ToLong())));
        case VT::Currency:
            return Variant(host::Currency{Whole(BinaryOp::Sub, 0, v.ToCurrency().scaled)});
        case VT::Empty:
        case VT::Null:
            return Variant(0);
        default:
            // Every other type negates as a double.
            return Variant(-v.ToDouble());
    }
}

}  // namespace hostdb::expr
