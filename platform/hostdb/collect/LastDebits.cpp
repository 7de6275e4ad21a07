/*
 * Reads the archive once into the latest direct debit per mandate record and per mandate
 * reference, and reads the creditor identifier journal into a dated list. Last looks a mandate up
 * by its record first and its reference second. Ended and Changes compare what Last finds with the
 * mandate now. SameBank decides whether a changed IBAN stays at one bank.
 */
#include "hostdb/collect/LastDebits.h"

#include <cctype>

#include "host/AutomationError.h"
#include "host/CreditorIds.h"
#include "host/DebitList.h"
#include "hostdb/Names.h"
#include "hostdb/collect/Returned.h"

namespace hostdb::collect {
namespace {

using host::debits::kArchive;

// An IBAN, BIC or creditor identifier as compared: without blanks, in capitals.
std::string Compact(std::string_view text) {
    // For example " de 89 " becomes "DE89".
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The table name goes through Fold; the oid is kept as it is.
std::string RecordKey(std::string_view table, std::string_view oid) {
    return Fold(table) + "|" + std::string(oid);
}

}  // namespace

bool SameBank(std::string_view ibanA, std::string_view bicA, std::string_view ibanB,
              std::string_view bicB) {
    const std::string a = Compact(ibanA), b = Compact(ibanB);
    if (a == b) return true;
    // A German IBAN holds its bank code at characters 4 to 11: DE89370400440532013000 gives
    // 37040044. Two German IBANs with different codes count as different banks without looking at
    // the BICs.
    if (a.starts_with("DE") && b.starts_with("DE") && a.size() >= 12 && b.size() >= 12)
        return a.compare(4, 8, b, 4, 8) == 0;
    const std::string x = Compact(bicA), y = Compact(bicB);
    // The first eight BIC characters are compared, which leaves out the branch code; a BIC shorter
    // than eight never matches.
    return x.size() >= 8 && y.size() >= 8 && x.compare(0, 8, y, 0, 8) == 0;
}

LastDebits::LastDebits(host::Database& db) {
    // Journal lines whose day is no date are dropped.
    for (const auto& line : host::ParseCreditorIds(db.ReadJournal(host::kCreditorIdsJournal))) {
        try {
            creditorIds_.push_back({host::Variant(line.day).ToDate(), Compact(line.id)});
        } catch (const host::AutomationError&) {
        }
    }
    if (!creditorIds_.empty()) {
        // The present identifier comes from evaluating the host expression; if evaluation fails it
        // stays empty.
        try {
            creditorId_ = Compact(
                db.GetParser().CreateRequest("AbsenderGlaeubigerID()")->Evaluate().ToText());
        } catch (const host::AutomationError&) {
        }
        if (creditorId_.empty()) creditorIds_.clear();  // no creditor data: nothing to compare
    }
    // Without an archive both maps stay empty, so Changes reports nothing and Ended never refuses.
    if (!db.GetTables().Exists(kArchive)) return;
    static const char* const kFields[] = {
        "ZahlungsinstrumenteKz", "MandatTabelle",   "MandatOid", "Mandat", "IBAN", "SWIFTBIC",
        "Ausfuehrungsdatum",     "Lastschriftfolge"};
    auto t = db.GetTables().Item(kArchive);
    std::vector<host::RequestPtr> requests;
    for (const char* f : kFields)
        requests.push_back(db.GetParser().CreateRequest(std::string(kArchive) + "->" + f));
    const host::ValueGrid grid = t->GetValues(requests, -1, 0, nullptr);
    for (int r = 0; r < grid.Rows(); ++r) {
        // Grid columns follow kFields; only direct debits (instrument L) are kept.
        if (Compact(grid.Get(0, r).ToText()) != "L") continue;
        Debit d{grid.Get(3, r).ToText(),
                grid.Get(4, r).ToText(),
                grid.Get(5, r).ToText(),
                {},
                Compact(grid.Get(7, r).ToText()) == "L"};
        try {
            d.date = grid.Get(6, r).ToDate();
        } catch (const host::AutomationError&) {
            continue;  // no due date: not a debit that was sent
        }
        const std::string oid = grid.Get(2, r).ToText();
        if (!oid.empty()) {
            auto& slot = byRecord_[RecordKey(grid.Get(1, r).ToText(), oid)];
            // Keeps the latest due date; on an equal date the row read later replaces the earlier
            // one. An empty mandat marks a slot not filled yet.
            if (slot.mandat.empty() || !(d.date < slot.date)) slot = d;
        }
        // d is moved only here, after its copy into byRecord_; a blank reference indexes nothing.
        const std::string ref = MandateKey(d.mandat);
        if (!ref.empty()) {
            auto& slot = byReference_[ref];
            if (slot.mandat.empty() || !(d.date < slot.date)) slot = std::move(d);
        }
    }
}

// The mandate record is preferred. The reference is the fallback when the mandate has no oid or
// its record has no archived debit.
const LastDebits::Debit* LastDebits::Last(const MandateNow& now) const {
    if (!now.oid.empty()) {
        const auto it = byRecord_.find(RecordKey(now.table, now.oid));
        if (it != byRecord_.end()) return &it->second;
    }
    const auto it = byReference_.find(MandateKey(now.reference));
    return it == byReference_.end() ? nullptr : &it->second;
}

std::optional<std::string> LastDebits::Ended(const MandateNow& now) const {
    const Debit* last = Last(now);
    // A final debit under another reference does not end this mandate; Changes marks a first debit
    // instead.
    if (!last || !last->final || MandateKey(last->mandat) != MandateKey(now.reference))
        return std::nullopt;
    return "Das Mandat " + std::string(now.reference) +
           " gilt nicht mehr: letzte Lastschrift (FNAL) zum " + last->date.Format("dd.MM.yyyy");
}

MandateChange LastDebits::Changes(const MandateNow& now) const {
    MandateChange c;
    const Debit* last = Last(now);
    if (!last) return c;
    if (last->final) {
        c.first = true;  // Ended() refuses the same reference
        return c;
    }
    // References are compared as MandateKey, and the old one is kept as it was archived.
    if (MandateKey(last->mandat) != MandateKey(now.reference)) c.mandatBisher = last->mandat;
    // A changed IBAN at the same bank is an amendment carrying the old IBAN; at another bank the
    // debit becomes a first one marked SMNDA.
    if (Compact(last->iban) != Compact(now.iban)) {
        if (SameBank(last->iban, last->bic, now.iban, now.bic))
            c.ibanBisher = Compact(last->iban);
        else {
            c.bankwechsel = "SMNDA";
            c.first = true;
        }
    }
    // Compared only when both the journal and the present identifier were read.
    if (!creditorIds_.empty() && CreditorIdOn(last->date) != creditorId_)
        c.glaeubigerIdBisher = CreditorIdOn(last->date);
    return c;
}

const std::string& LastDebits::CreditorIdOn(const host::Date& due) const {
    // Needs a non-empty list, which Changes checks. Takes the last entry whose start is not after
    // due, else the first. With A since 1 Jan and B since 1 Jul, a debit due 30 Jun gives A and
    // one due 1 Jul gives B.
    const CreditorId* in = &creditorIds_.front();
    for (const auto& c : creditorIds_)
        if (!(due < c.since)) in = &c;
    return in->id;
}

}  // namespace hostdb::collect
