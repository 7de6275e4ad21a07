#include "hostdb/StandardTables.h"

#include <string>
#include <vector>

namespace hostdb {
namespace {

constexpr const char* kDebitTables[][2] = {
    {"KMDTA_Lastschriften", "Lastschriften"},
    {"KMDTA_LastschriftenSicherung", "Lastschriften (Sicherung)"},
    {"KMDTA_LastschriftenArchiv", "Lastschriften (Archiv)"},
};

struct StandardIndex {
    const char* table;
    const char* name;
    std::vector<std::string> fields;
};

// "Ausgabe": the SEPA run forms one file per run of consecutive entries with equal
// execution date and sequence type (compared without regard to case). Ordering by
// instrument, then date, then sequence type (text keys compare without regard to case)
// makes every such pair one contiguous run within its instrument; entries of one group
// keep the order in which they were added (the row id breaks ties).
// The payment key (Zahlungsschluessel) has no index: the collection step reads the keys of
// list and archive once, inside its write transaction, and an index would only cost every
// run the upkeep of the archive's entries.
const std::vector<StandardIndex>& StandardIndexes() {
    static const std::vector<StandardIndex> indexes = {
        {"KMDTA_Lastschriften",
         "Ausgabe",
         {"ZahlungsinstrumenteKz", "Ausfuehrungsdatum", "Lastschriftfolge"}},
        {"KMDTA_LastschriftenArchiv", "DupCheck", {"DupCheck"}},
    };
    return indexes;
}

// The fields shared by the three tables, in the order the recovery copies them: the twenty
// of the first version, then those added since (a database made before gets them when it
// is opened, UpgradeStandardTables).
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
        {"Zahlungsschluessel", FieldType::Text},
        {"EndToEndId", FieldType::Text},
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
    for (const auto& [name, display] : kDebitTables)
        cat.CreateTable(conn, name, display, DebitFields());
    for (const auto& ix : StandardIndexes()) cat.AddIndex(conn, ix.table, ix.name, ix.fields);
}

bool StandardTablesCurrent(const Catalogue& cat) {
    for (const auto& [name, display] : kDebitTables) {
        auto def = cat.Find(name);
        if (!def) continue;
        for (const auto& field : DebitFields())
            if (def->FieldIndex(field.name) < 0) return false;
    }
    for (const auto& ix : StandardIndexes()) {
        auto def = cat.Find(ix.table);
        if (def && !def->FindIndex(ix.name)) return false;
    }
    return true;
}

bool UpgradeStandardTables(Core& core) {
    auto& cat = core.Cat();
    auto& conn = core.Conn();
    // Another program may have upgraded the file since the catalogue was read.
    cat.Load(conn);
    bool changed = false;
    for (const auto& [name, display] : kDebitTables) {
        auto def = cat.Find(name);
        if (!def) continue;
        for (const auto& field : DebitFields()) {
            if (def->FieldIndex(field.name) >= 0) continue;
            cat.AddField(conn, name, field);
            def = cat.Find(name);
            changed = true;
        }
    }
    for (const auto& ix : StandardIndexes()) {
        auto def = cat.Find(ix.table);
        if (!def || def->FindIndex(ix.name)) continue;
        cat.AddIndex(conn, ix.table, ix.name, ix.fields);
        changed = true;
    }
    return changed;
}

}  // namespace hostdb
