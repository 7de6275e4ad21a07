/*
 * Reads the returns table once. Mandates ended by a return become refusal messages keyed by
 * mandate reference. Returns not yet collected again are grouped by their source record.
 * MarkCollected writes the due date back to those rows and forgets the group.
 */
#include "hostdb/collect/Returned.h"

#include "hostdb/Names.h"
#include "hostdb/ReturnsTable.h"

namespace hostdb::collect {
namespace {

std::string SourceKey(std::string_view table, std::string_view oid) {
    return Fold(table) + "|" + std::string(oid);
}

}  // namespace

// Removes only space, tab, CR and LF before folding, so a reference with those blanks inside gives
// the same key as one without them.
std::string MandateKey(std::string_view reference) {
    std::string out;
    for (char c : reference)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return Fold(out);
}

Returned::Returned(host::Database& db) : db_(db) {
    // Without the table both maps stay empty and every lookup finds nothing.
    if (!db.GetTables().Exists(returns::kTable)) return;
    auto t = db.GetTables().Item(returns::kTable);
    // The rows one by one: the row's object id is no field.
    for (t->GoTop(); !t->Eof(); t->Skip(1)) {
        auto& f = t->GetFields();
        const auto text = [&](const char* name) { return f.Item(name).Value().ToText(); };
        if (text("Folge") == returns::kMandateEnded) {
            const std::string key = MandateKey(text("Mandat"));
            // try_emplace keeps the message of the first row for a reference; a blank reference is
            // skipped.
            if (!key.empty())
                ended_.try_emplace(
                    key, "Das Mandat " + text("Mandat") + " gilt nicht mehr: Rücklastschrift vom " +
                             text("Datum") + ", " + text("Grund") + " " + text("GrundText"));
        }
        // An empty ErneutUebernommen means not collected again yet; the row's oid is kept so
        // MarkCollected can find the row.
        if (text("ErneutUebernommen").empty())
            open_[SourceKey(text("HerkunftsTabelle"), text("HerkunftsOid"))].push_back(
                {t->Oid(), f.Item("Gebuehren").Value().ToCurrency(), text("Grund")});
    }
}

std::optional<std::string> Returned::MandateEnded(std::string_view reference) const {
    const auto it = ended_.find(MandateKey(reference));
    if (it == ended_.end()) return std::nullopt;
    return it->second;
}

// The pointer points into open_ and lasts until MarkCollected erases that record's entry.
const std::vector<OpenReturn>* Returned::Open(std::string_view table,
                                              const std::string& oid) const {
    const auto it = open_.find(SourceKey(table, oid));
    return it == open_.end() ? nullptr : &it->second;
}

void Returned::MarkCollected(std::string_view table, const std::string& oid,
                             const host::Date& due) {
    const auto it = open_.find(SourceKey(table, oid));
    if (it == open_.end()) return;
    auto t = db_.GetTables().Item(returns::kTable);
    for (const auto& r : it->second) {
        // A return row no longer found is skipped. The group is erased anyway, so a second call
        // does nothing.
        if (!t->FindOid(r.oid, host::KALDB_NAV_NOEVENTS)) continue;
        t->GetFields().Item("ErneutUebernommen").SetValue(host::Variant(due));
        t->Write(host::KALDB_NAV_NOEVENTS);
    }
    open_.erase(it);
}

bool CollectCharges(host::Database& db) {
    auto& props = db.GetProperties();
    if (!props.Exists(returns::kChargesSetting)) return false;
    const host::Variant v = props.Item(returns::kChargesSetting).Value();
    // A boolean setting is taken as it is; any other value counts as true only if it reads true,
    // wahr, ja or 1 after Fold.
    if (v.type() == host::Variant::Type::Boolean) return v.ToBool();
    const std::string word = Fold(v.ToText());
    return word == "true" || word == "wahr" || word == "ja" || word == "1";
}

}  // namespace hostdb::collect
