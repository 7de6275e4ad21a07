#include "hostdb/StandardTables.h"

namespace hostdb {
namespace {

// The twenty fields shared by the three tables, in the order the recovery copies them.
std::vector<FieldDef> DebitFields() {
    struct Spec {
        const char* name;
        FieldType type;
    };
    static constexpr Spec kFields[] = {
        {"ZAHLER", FieldType::Text},
        {"KTO_NR", FieldType::Text},
        {"BLZ", FieldType::Text},
        {"BANK", FieldType::Text},
        {"WAEHRUNG", FieldType::Text},
        {"BETRAG", FieldType::Currency},
        {"ERSTZEILE", FieldType::Text},
        {"ZWEITZEILE", FieldType::Text},
        {"HerkunftsTabelle", FieldType::Text},
        {"DupCheck", FieldType::Text},
        {"IBAN", FieldType::Text},
        {"SWIFTBIC", FieldType::Text},
        {"Ausfuehrungsdatum", FieldType::Date},
        {"Lastschriftfolge", FieldType::Text},
        {"Lastschriftart", FieldType::Text},
        {"Mandat", FieldType::Text},
        {"Unterschrift", FieldType::Date},
        {"MandatTabelle", FieldType::Text},
        {"MandatOid", FieldType::Text},
        {"ZahlungsinstrumenteKz", FieldType::Text},
    };
    std::vector<FieldDef> out;
    for (const auto& f : kFields) {
        FieldDef d;
        d.name = f.name;
        d.type = f.type;
        // Texts default to "", the amount to 0, dates to empty. ZahlungsinstrumenteKz stays
        // empty, so an entry stored without it belongs to neither SEPA run.
        d.defaultValue =
            f.type == FieldType::Currency ? host::Variant(host::Currency{0}) : host::Variant();
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace

void CreateStandardTables(Core& core) {
    auto& cat = core.Cat();
    auto& conn = core.Conn();
    cat.CreateTable(conn, "KMDTA_Lastschriften", "Lastschriften", DebitFields());
    cat.CreateTable(conn, "KMDTA_LastschriftenSicherung", "Lastschriften (Sicherung)",
                    DebitFields());
    cat.CreateTable(conn, "KMDTA_LastschriftenArchiv", "Lastschriften (Archiv)", DebitFields());
    // "Ausgabe": the SEPA run forms one file per run of consecutive entries with equal
    // execution date and sequence type (compared without regard to case). Ordering by
    // instrument, then date, then sequence type (text keys compare without regard to case)
    // makes every such pair one contiguous run within its instrument; entries of one group
    // keep the order in which they were added (the row id breaks ties).
    cat.AddIndex(conn, "KMDTA_Lastschriften", "Ausgabe",
                 {"ZahlungsinstrumenteKz", "Ausfuehrungsdatum", "Lastschriftfolge"});
    cat.AddIndex(conn, "KMDTA_LastschriftenArchiv", "DupCheck", {"DupCheck"});
}

}  // namespace hostdb
