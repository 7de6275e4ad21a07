/*
 * Writes every record of a table to stdout, object id first, either as CSV or as one JSON array,
 * in the order of an optional index. Plain turns each host value into text the import reads back,
 * and CsvCell and Json build on it. ExecuteWithDatabase walks the cursor from top to end, reading
 * the current record's field values at each step.
 */
#include <cstdio>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>

#include "commands/db/DbCommands.h"
#include "host/CsvText.h"
#include "hostimport/Csv.h"

namespace kmdta::app::db {

using hostimport::CsvField;
namespace {

using host::Variant;

// Values in the forms the import reads back: decimal point, ISO dates, true/false.
std::string Plain(const Variant& v) {
    // Empty and Null become the empty text; any type not listed here, such as Text or Long, goes
    // through ToText.
    switch (v.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            return {};
        case Variant::Type::Boolean:
            return v.ToBool() ? "true" : "false";
        case Variant::Type::Date: {
            const host::Date d = v.ToDate();
            return d.HasTime() ? d.Format("yyyy-MM-dd HH:mm:ss") : d.Format("yyyy-MM-dd");
        }
        case Variant::Type::Currency: {
            char b[48];
            std::snprintf(b, sizeof b, "%.4f", v.ToDouble());
            // Four decimals, then trailing zeros are dropped down to two: 12.5 gives "12.5000" and
            // then "12.50", and 12.345 gives "12.3450" and then "12.345".
            std::string s = b;
            while (s.size() > 2 && s.back() == '0' && s[s.size() - 3] != '.') s.pop_back();
            return s;
        }
        case Variant::Type::Double: {
            char b[48];
            // Up to 15 significant digits, so 0.1 prints as "0.1" without the binary rounding
            // tail.
            std::snprintf(b, sizeof b, "%.15g", v.ToDouble());
            return b;
        }
        default:
            return v.ToText();
    }
}

// Numbers, dates and truth values are not texts and stay as they are; a text a spreadsheet
// would take for a formula is kept a text (host::csv::TextField).
std::string CsvCell(const Variant& v) {
    const std::string s = Plain(v);
    return v.type() == Variant::Type::Text ? host::csv::TextField(s) : CsvField(s);
}

// Booleans and longs stay JSON values, and Currency becomes a plain double without its fixed
// decimals. Dates and texts become strings through Plain, and Empty and Null become null.
nlohmann::ordered_json Json(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            return nullptr;
        case Variant::Type::Boolean:
            return v.ToBool();
        case Variant::Type::Long:
            return v.ToLong();
        case Variant::Type::Double:
        case Variant::Type::Currency:
            return v.ToDouble();
        default:
            return Plain(v);
    }
}

// kmdta db export DB TABLE [--format csv|json] [--index NAME]
class Export : public DbCommand {
public:
    Export()
        : DbCommand("export", "die Datensätze einer Tabelle als CSV oder JSON ausgeben",
                    "Die Datensätze einer Tabelle auf stdout ausgeben, die Objekt-ID zuerst.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("TABLE", table_, "die Tabelle")->required();
        cli.add_option("--format", format_, "csv (Vorgabe) oder json")
            ->check(CLI::IsMember({"csv", "json"}));
        cli.add_option("--index", index_,
                       "die Reihenfolge eines benannten Index (Vorgabe: wie eingegeben)");
    }

    int ExecuteWithDatabase(host::Application& app) override {
        auto t = app.GetDatabase().GetTables().Item(table_);
        // An empty index_ keeps the order of entry, as the --index help says.
        t->SetIndex(index_);
        auto& fields = t->GetFields();
        const int n = fields.Count();
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        if (format_ == "csv") {
            std::cout << "Oid";
            for (int i = 0; i < n; ++i) std::cout << ',' << CsvField(fields.Item(i).Name());
            std::cout << "\n";
        }
        // fields follows the current record, so the collection fetched once is read again after
        // each Skip.
        for (t->GoTop(); !t->Eof(); t->Skip()) {
            if (format_ == "csv") {
                std::cout << t->Oid();
                for (int i = 0; i < n; ++i) std::cout << ',' << CsvCell(fields.Item(i).Value());
                std::cout << "\n";
            } else {
                nlohmann::ordered_json row;
                row["Oid"] = t->Oid();
                for (int i = 0; i < n; ++i)
                    row[fields.Item(i).Name()] = Json(fields.Item(i).Value());
                rows.push_back(row);
            }
        }
        // JSON rows are gathered first and written at the end as one indented array, so an empty
        // table gives "[]"; CSV has already printed its header line even then.
        if (format_ == "json") std::cout << rows.dump(2) << "\n";
        return 0;
    }

    std::string table_, format_ = "csv", index_;
};

}  // namespace

std::unique_ptr<Command> ExportCommand() { return std::make_unique<Export>(); }

}  // namespace kmdta::app::db
