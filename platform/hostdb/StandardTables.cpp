#include "hostdb/StandardTables.h"

#include <string>
#include <vector>

#include "host/DebitList.h"
#include "hostdb/ReturnsTable.h"

namespace hostdb {
namespace {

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
// "Zahlungsschluessel" and "DupCheck": the collection step looks up each payment it is about
// to store by its payment key and its duplicate-check key in the list and the archive, one at
// a time inside its write transaction, so that it never holds the keys of either in memory.
// The end-to-end id has no index: the reading of the bank's returns reads the archive's ids
// once; an index would cost every run the upkeep of the archive's entries.
const std::vector<StandardIndex>& StandardIndexes() {
    static const std::vector<StandardIndex> indexes = {
        {host::debits::kList,
         "Ausgabe",
         {"ZahlungsinstrumenteKz", "Ausfuehrungsdatum", "Lastschriftfolge"}},
        {host::debits::kList, "Zahlungsschluessel", {"Zahlungsschluessel"}},
        {host::debits::kList, "DupCheck", {"DupCheck"}},
        {host::debits::kArchive, "DupCheck", {"DupCheck"}},
        {host::debits::kArchive, "Zahlungsschluessel", {"Zahlungsschluessel"}},
    };
    return indexes;
}

FieldType FieldTypeOf(host::Variant::Type type) {
    switch (type) {
        case host::Variant::Type::Currency:
            return FieldType::Currency;
        case host::Variant::Type::Date:
            return FieldType::Date;
        default:
            return FieldType::Text;
    }
}

// The fields shared by the three tables (host/DebitList.h); a database made before a field
// was added gets it when it is opened (UpgradeStandardTables).
std::vector<FieldDef> DebitFields() {
    std::vector<FieldDef> out;
    for (const auto& f : host::debits::kFields) {
        FieldDef d;
        d.name = f.name;
        d.type = FieldTypeOf(f.type);
        d.defaultValue =
            d.type == FieldType::Currency ? host::Variant(host::Currency{0}) : host::Variant();
        out.push_back(std::move(d));
    }
    return out;
}

// The returns: what came back, what it means and what was done about it.
std::vector<FieldDef> ReturnFields() {
    static constexpr std::pair<const char*, FieldType> kFields[] = {
        {"Datum", FieldType::Date},          // booked by the bank
        {"BETRAG", FieldType::Currency},     // the returned amount
        {"Gebuehren", FieldType::Currency},  // the bank's charges
        {"Grund", FieldType::Text},          // ISO reason code
        {"GrundText", FieldType::Text},      // its German text
        {"Folge", FieldType::Text},          // kMandateEnded or kCollectAgain
        {"EndToEndId", FieldType::Text},
        {"Mandat", FieldType::Text},
        {"ZAHLER", FieldType::Text},
        {"Ausfuehrungsdatum", FieldType::Date},  // the due date of the returned debit
        {"ArchivOid", FieldType::Text},          // the archived entry
        {"HerkunftsTabelle", FieldType::Text},   // its source record
        {"HerkunftsOid", FieldType::Text},
        {"MandatTabelle", FieldType::Text},  // its mandate record
        {"MandatOid", FieldType::Text},
        {"Datei", FieldType::Text},  // the bank's file
        {"BankReferenz", FieldType::Text},
        {"Vermerk", FieldType::Text},            // what was done
        {"ErneutUebernommen", FieldType::Date},  // collected again for this due date
    };
    std::vector<FieldDef> out;
    for (const auto& [name, type] : kFields) {
        FieldDef d;
        d.name = name;
        d.type = type;
        d.defaultValue =
            type == FieldType::Currency ? host::Variant(host::Currency{0}) : host::Variant();
        out.push_back(std::move(d));
    }
    return out;
}

// The returns table belongs with the archive: a database without one gets none.
bool NeedsReturnsTable(const Catalogue& cat) {
    return cat.Find(host::debits::kArchive) && !cat.Find(returns::kTable);
}

void CreateReturnsTable(Core& core) {
    core.Cat().CreateTable(core.Conn(), returns::kTable, "Rücklastschriften", ReturnFields());
}

}  // namespace

void CreateStandardTables(Core& core) {
    auto& cat = core.Cat();
    auto& conn = core.Conn();
    for (const auto& [name, display] : host::debits::kTables)
        cat.CreateTable(conn, name, display, DebitFields());
    CreateReturnsTable(core);
    for (const auto& ix : StandardIndexes()) cat.AddIndex(conn, ix.table, ix.name, ix.fields);
}

bool StandardTablesCurrent(const Catalogue& cat) {
    if (NeedsReturnsTable(cat)) return false;
    for (const auto& [name, display] : host::debits::kTables) {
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
    if (NeedsReturnsTable(cat)) {
        CreateReturnsTable(core);
        changed = true;
    }
    for (const auto& [name, display] : host::debits::kTables) {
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
