#include "hostdb/DatabaseDump.h"

#include <cstdio>
#include <vector>

#include "hostdb/Catalogue.h"
#include "hostdb/Codec.h"
#include "hostdb/Core.h"

namespace hostdb::test {
namespace {

// The columns are listed here on their own, not taken from the code that copies, so that a
// column the copy forgets shows as a difference.
enum class Kind { Int, Real, Text, Any };

struct DumpColumn {
    const char* names;  // Any: the kind column and the value column
    Kind kind;
};

struct HostTable {
    const char* name;
    const char* order;
    std::vector<DumpColumn> columns;
};

const std::vector<HostTable>& HostTables() {
    static const std::vector<HostTable> tables = {
        {"_kal_meta", "key", {{"key", Kind::Text}, {"value", Kind::Text}}},
        {"_kal_tables",
         "id",
         {{"id", Kind::Int},
          {"name", Kind::Text},
          {"name_key", Kind::Text},
          {"display", Kind::Text}}},
        {"_kal_fields",
         "table_id, pos",
         {{"table_id", Kind::Int},
          {"pos", Kind::Int},
          {"name", Kind::Text},
          {"name_key", Kind::Text},
          {"type", Kind::Text},
          {"def_kind, def_value", Kind::Any}}},
        {"_kal_indexes",
         "id",
         {{"id", Kind::Int},
          {"table_id", Kind::Int},
          {"name", Kind::Text},
          {"name_key", Kind::Text},
          {"fields", Kind::Text}}},
        {"_kal_properties",
         "id",
         {{"id", Kind::Int},
          {"scope", Kind::Int},
          {"owner", Kind::Text},
          {"name", Kind::Text},
          {"name_key", Kind::Text},
          {"kind, value", Kind::Any}}},
        {"_kal_vars",
         "id",
         {{"id", Kind::Int},
          {"name", Kind::Text},
          {"name_key", Kind::Text},
          {"kind, value", Kind::Any},
          {"protected", Kind::Int},
          {"table_name", Kind::Text}}},
        {"_kal_company", "key", {{"key", Kind::Text}, {"value", Kind::Text}}},
    };
    return tables;
}

const HostTable kJournal = {"_kal_journal", "name", {{"name", Kind::Text}, {"value", Kind::Text}}};

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string Real(double value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

// A value of any type with its type: "Text:\"...\"", "Double:1.5", ...
std::string Tagged(const host::Variant& v) {
    using T = host::Variant::Type;
    static constexpr const char* kTypes[] = {"Empty",  "Null",     "Boolean", "Long",
                                             "Double", "Currency", "Text",    "Date"};
    std::string out = std::string(kTypes[static_cast<int>(v.type())]) + ":";
    switch (v.type()) {
        case T::Empty:
        case T::Null:
            break;
        case T::Boolean:
            out += v.ToBool() ? "true" : "false";
            break;
        case T::Long:
            out += std::to_string(v.ToLong());
            break;
        case T::Currency:
            out += std::to_string(v.ToCurrency().scaled);
            break;
        case T::Double:
            out += Real(v.ToDouble());
            break;
        case T::Date:
            out += Real(v.ToDate().serial);
            break;
        case T::Text:
            out += Quoted(*v.AsText());
            break;
    }
    return out;
}

int Width(Kind kind) { return kind == Kind::Any ? 2 : 1; }

std::string Value(const Statement& st, int col, Kind kind) {
    if (st.IsNull(col)) return "NULL";
    switch (kind) {
        case Kind::Int:
            return std::to_string(st.Int(col));
        case Kind::Real:
            return Real(st.Real(col));
        case Kind::Text:
            return Quoted(st.TextView(col));
        case Kind::Any:
            return Tagged(ReadAny(st, col, col + 1));
    }
    return {};
}

void DumpRows(Connection& conn, const std::string& title, const std::string& table,
              const std::string& order, const std::vector<DumpColumn>& columns, std::string& out) {
    std::string names;
    for (const auto& c : columns) names += (names.empty() ? "" : ",") + std::string(c.names);
    out += "[" + title + "] " + names + "\n";
    auto& st = conn.Cached("SELECT " + names + " FROM " + table + " ORDER BY " + order);
    while (st.Step()) {
        int col = 0;
        std::string line;
        for (const auto& c : columns) {
            line += (col ? "|" : "") + Value(st, col, c.kind);
            col += Width(c.kind);
        }
        out += line + "\n";
    }
    st.Reset();
}

}  // namespace

std::string DumpDatabase(Connection& conn) {
    std::string out;
    for (const auto& t : HostTables()) DumpRows(conn, t.name, t.name, t.order, t.columns, out);
    if (HasJournalTable(conn))
        DumpRows(conn, kJournal.name, kJournal.name, kJournal.order, kJournal.columns, out);
    Catalogue catalogue;
    catalogue.Load(conn);
    static constexpr Kind kStored[] = {Kind::Text, Kind::Real, Kind::Int, Kind::Real, Kind::Int};
    for (const auto& t : catalogue.Tables()) {
        std::vector<DumpColumn> columns = {{"rid", Kind::Int}, {"oid", Kind::Text}};
        std::vector<std::string> names;
        names.reserve(t->fields.size());
        for (size_t i = 0; i < t->fields.size(); ++i) names.push_back(Column(static_cast<int>(i)));
        for (size_t i = 0; i < t->fields.size(); ++i)
            columns.push_back({names[i].c_str(), kStored[static_cast<int>(t->fields[i].type)]});
        DumpRows(conn, t->name, t->Physical(), "rid", columns, out);
    }
    return out;
}

std::string DumpDatabase(const std::string& database) {
    Connection conn(database, false);
    return DumpDatabase(conn);
}

}  // namespace hostdb::test
