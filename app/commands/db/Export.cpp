#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>

#include "commands/db/Csv.h"
#include "commands/db/DbCommands.h"

namespace kmdta::app::db {
namespace {

using host::Variant;

// Values in the forms the import reads back: decimal point, ISO dates, true/false.
std::string Plain(const Variant& v) {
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
            std::string s = b;
            while (s.size() > 2 && s.back() == '0' && s[s.size() - 3] != '.') s.pop_back();
            return s;
        }
        case Variant::Type::Double: {
            char b[48];
            std::snprintf(b, sizeof b, "%.15g", v.ToDouble());
            return b;
        }
        default:
            return v.ToText();
    }
}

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

}  // namespace

// kmdta db export DB TABLE [--format csv|json] [--index NAME]
int Export(int argc, char** argv) {
    CLI::App cli("Write the records of a table to stdout, object id first.", "kmdta db export");
    std::string file, table, format = "csv", index;
    cli.add_option("DB", file, "the database file")->required();
    cli.add_option("TABLE", table, "the table")->required();
    cli.add_option("--format", format, "csv (default) or json")
        ->check(CLI::IsMember({"csv", "json"}));
    cli.add_option("--index", index, "the order of a named index (default: as entered)");
    if (auto stop = ParseArgs(cli, argc, argv)) return *stop;

    return WithDatabase("export", file, [&](host::Application& app) {
        auto t = app.GetDatabase().GetTables().Item(table);
        t->SetIndex(index);
        auto& fields = t->GetFields();
        const int n = fields.Count();
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        if (format == "csv") {
            std::cout << "Oid";
            for (int i = 0; i < n; ++i) std::cout << ',' << CsvField(fields.Item(i).Name());
            std::cout << "\n";
        }
        for (t->GoTop(); !t->Eof(); t->Skip()) {
            if (format == "csv") {
                std::cout << t->Oid();
                for (int i = 0; i < n; ++i)
                    std::cout << ',' << CsvField(Plain(fields.Item(i).Value()));
                std::cout << "\n";
            } else {
                nlohmann::ordered_json row;
                row["Oid"] = t->Oid();
                for (int i = 0; i < n; ++i)
                    row[fields.Item(i).Name()] = Json(fields.Item(i).Value());
                rows.push_back(row);
            }
        }
        if (format == "json") std::cout << rows.dump(2) << "\n";
        return 0;
    });
}

}  // namespace kmdta::app::db
