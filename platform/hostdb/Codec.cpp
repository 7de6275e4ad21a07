/*
 * Maps the host field types to their stored names and to SQLite values. ConvertToField turns any
 * value into what a field holds, BindField and ServerFieldText write such a value, and ReadField
 * and ReadFieldInto read it back. An empty number, currency or date travels as SQL NULL and an
 * empty text as ''. BindAny and ReadAny store values of any Variant type as a kind column plus a
 * value column.
 */
#include "hostdb/Codec.h"

#include <array>

#include "host/AutomationError.h"

namespace hostdb {
namespace {

using host::Variant;
using VT = host::Variant::Type;

struct TypeName {
    FieldType type;
    std::string_view name;
};
// The only names that ParseFieldType accepts and FieldTypeName returns, all in lower case.
constexpr std::array<TypeName, 5> kTypeNames{{{FieldType::Text, "text"},
                                              {FieldType::Number, "number"},
                                              {FieldType::Currency, "currency"},
                                              {FieldType::Date, "date"},
                                              {FieldType::Boolean, "boolean"}}};

// Blank means Empty, Null, or a text made only of spaces and tabs, the empty text included: "  "
// is blank, " x" is not.
bool IsBlank(const Variant& v) {
    if (v.IsEmpty() || v.IsNull()) return true;
    const std::string* t = v.AsText();
    return t && t->find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

std::optional<FieldType> ParseFieldType(std::string_view name) {
    for (const auto& t : kTypeNames)
        if (t.name.size() == name.size()) {
            bool same = true;
            for (size_t i = 0; i < name.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(name[i])) != t.name[i]) same = false;
            if (same) return t.type;
        }
    return std::nullopt;
}

std::string_view FieldTypeName(FieldType type) {
    for (const auto& t : kTypeNames)
        if (t.type == type) return t.name;
    return "text";
}

// Null counts only for number, currency and date, the types whose blank value ConvertToField turns
// into Null; a text or boolean field always holds a value.
bool HoldsFieldType(FieldType type, const Variant& value) {
    switch (type) {
        case FieldType::Text:
            return value.type() == VT::Text;
        case FieldType::Number:
            return value.type() == VT::Double || value.type() == VT::Null;
        case FieldType::Currency:
            return value.type() == VT::Currency || value.type() == VT::Null;
        case FieldType::Date:
            return value.type() == VT::Date || value.type() == VT::Null;
        case FieldType::Boolean:
            return value.type() == VT::Boolean;
    }
    return false;
}

Variant ConvertToField(FieldType type, const Variant& value) {
    switch (type) {
        // Text and boolean never become Null: any value becomes text, and a blank one becomes
        // false.
        case FieldType::Text:
            return Variant(value.ToText());
        case FieldType::Boolean:
            return Variant(IsBlank(value) ? false : value.ToBool());
        default:
            break;
    }
    // For the other types, a blank value such as " " for a date becomes Null before any conversion
    // is tried.
    if (IsBlank(value)) return Variant(host::Null{});
    switch (type) {
        case FieldType::Number:
            return Variant(value.ToDouble());
        case FieldType::Currency:
            return Variant(value.ToCurrency());
        case FieldType::Date:
            return Variant(value.ToDate());
        default:
            return value;
    }
}

void BindField(Statement& st, int pos, FieldType type, const Variant& value) {
    // Empty or Null binds '' for text and NULL for the other types, which is what ReadField turns
    // back into '' or Null.
    if (value.IsNull() || value.IsEmpty()) {
        if (type == FieldType::Text)
            st.Bind(pos, std::string_view());
        else
            st.BindNull(pos);
        return;
    }
    switch (type) {
        case FieldType::Text:
            // A text the Variant already holds is bound by reference, without a copy; any other
            // value is converted to text first.
            if (const std::string* text = value.AsText())
                st.BindRef(pos, *text);
            else
                st.Bind(pos, value.ToText());
            break;
        case FieldType::Number:
            st.Bind(pos, value.ToDouble());
            break;
        case FieldType::Currency:
            // Currency is stored as its scaled integer and a date as its serial number, the same
            // forms that ReadField rebuilds.
            st.Bind(pos, value.ToCurrency().scaled);
            break;
        case FieldType::Date:
            st.Bind(pos, value.ToDate().serial);
            break;
        case FieldType::Boolean:
            st.Bind(pos, static_cast<std::int64_t>(value.ToBool()));
            break;
    }
}

// Follows the same cases as BindField, as text: an empty text gives '' and an empty value of
// another type gives nullopt.
std::optional<std::string> ServerFieldText(FieldType type, const Variant& value) {
    if (value.IsNull() || value.IsEmpty()) {
        if (type == FieldType::Text) return std::string();
        return std::nullopt;
    }
    switch (type) {
        case FieldType::Text:
            return value.ToText();
        case FieldType::Number:
            return NumberText(value.ToDouble());
        case FieldType::Currency:
            return NumberText(value.ToCurrency().scaled);
        case FieldType::Date:
            return NumberText(value.ToDate().serial);
        case FieldType::Boolean:
            return NumberText(static_cast<std::int64_t>(value.ToBool()));
    }
    return std::nullopt;
}

Variant ReadField(const Statement& st, int col, FieldType type) {
    // NULL reads back as '' for text and as Null for the other types.
    if (st.IsNull(col))
        return type == FieldType::Text ? Variant(std::string()) : Variant(host::Null{});
    switch (type) {
        case FieldType::Text:
            return Variant(st.Text(col));
        case FieldType::Number:
            return Variant(st.Real(col));
        case FieldType::Currency:
            return Variant(host::Currency{st.Int(col)});
        case FieldType::Date:
            return Variant(host::Date{st.Real(col)});
        case FieldType::Boolean:
            // Any nonzero integer reads as true.
            return Variant(st.Int(col) != 0);
    }
    return {};
}

void ReadFieldInto(const Statement& st, int col, FieldType type, Variant& out) {
    // For text, the string that out already holds is reused, so reading row after row into one
    // Variant keeps its storage; the other types go through ReadField.
    if (type == FieldType::Text) {
        const std::string_view text = st.TextView(col);  // empty for NULL
        if (std::string* held = out.AsText())
            held->assign(text);
        else
            out = Variant(std::string(text));
        return;
    }
    out = ReadField(st, col, type);
}

void BindAny(Statement& st, int kindPos, int valuePos, const Variant& value) {
    // The kind column always gets the Variant type as an integer, even for Empty and Null, so
    // ReadAny can tell these two apart although both store a NULL value.
    st.Bind(kindPos, static_cast<std::int64_t>(value.type()));
    switch (value.type()) {
        case VT::Empty:
        case VT::Null:
            st.BindNull(valuePos);
            break;
        case VT::Boolean:
            st.Bind(valuePos, static_cast<std::int64_t>(value.ToBool()));
            break;
        case VT::Long:
            st.Bind(valuePos, value.ToLong());
            break;
        case VT::Double:
            st.Bind(valuePos, value.ToDouble());
            break;
        case VT::Currency:
            st.Bind(valuePos, value.ToCurrency().scaled);
            break;
        case VT::Text:
            st.Bind(valuePos, *value.AsText());
            break;
        case VT::Date:
            st.Bind(valuePos, value.ToDate().serial);
            break;
    }
}

Variant ReadAny(const Statement& st, int kindCol, int valueCol) {
    // The kind that BindAny wrote selects how the value column is read.
    switch (static_cast<VT>(st.Int(kindCol))) {
        case VT::Empty:
            return Variant();
        case VT::Null:
            return Variant(host::Null{});
        case VT::Boolean:
            return Variant(st.Int(valueCol) != 0);
        case VT::Long:
            return Variant(static_cast<long long>(st.Int(valueCol)));
        case VT::Double:
            return Variant(st.Real(valueCol));
        case VT::Currency:
            return Variant(host::Currency{st.Int(valueCol)});
        case VT::Date:
            return Variant(host::Date{st.Real(valueCol)});
        case VT::Text:
            return Variant(st.Text(valueCol));
    }
    // A kind outside the known Variant types is read as text.
    return Variant(st.Text(valueCol));
}

}  // namespace hostdb
