/*
 * Reads one debit-list record into a DebitEntry by its object id, field by field, and derives what
 * a changed entry needs: its duplicate-check key, the check of a required value and the host's
 * text of an amount. Text fields the host cannot read come back empty and an unreadable amount as
 * zero, so one unreadable field does not stop the entry from loading.
 */
#include "DebitEntry.h"

#include "DebitListModel.h"
#include "host/AutomationError.h"
#include "hostdb/Names.h"
#include "hostdb/collect/Collect.h"

namespace hostapp {
namespace {

std::string Text(host::Fields& fields, const char* name) {
    try {
        return fields.Item(name).Value().ToText();
    } catch (const host::AutomationError&) {
        return {};
    }
}

// A value of another type, such as a null date, gives no date; an error reading the field itself
// is not caught here.
std::optional<host::Date> DateOf(host::Fields& fields, const char* name) {
    const host::Variant& v = fields.Item(name).Value();
    if (v.type() != host::Variant::Type::Date) return std::nullopt;
    return v.ToDate();
}

}  // namespace

DebitEntry LoadEntry(host::Database& db, const std::string& oid) {
    // The text values of an entry and the fields they are read from.
    static const std::pair<std::string DebitEntry::*, const char*> kTexts[] = {
        {&DebitEntry::payer, "ZAHLER"},
        {&DebitEntry::iban, "IBAN"},
        {&DebitEntry::bic, "SWIFTBIC"},
        {&DebitEntry::firstLine, "ERSTZEILE"},
        {&DebitEntry::secondLine, "ZWEITZEILE"},
        {&DebitEntry::mandate, "Mandat"},
        {&DebitEntry::art, "Lastschriftart"},
        {&DebitEntry::sequence, "Lastschriftfolge"},
        {&DebitEntry::instrument, "ZahlungsinstrumenteKz"},
        {&DebitEntry::currency, "WAEHRUNG"},
        {&DebitEntry::dupCheck, "DupCheck"},
        {&DebitEntry::source, "HerkunftsTabelle"},
        {&DebitEntry::mandateTable, "MandatTabelle"},
        {&DebitEntry::mandateOid, "MandatOid"},
        {&DebitEntry::paymentKey, "Zahlungsschluessel"},
        {&DebitEntry::account, "KTO_NR"},
        {&DebitEntry::bankCode, "BLZ"},
    };
    auto table = db.GetTables().Item(kDebitListTable);
    table->GotoOid(oid);
    auto& f = table->GetFields();
    DebitEntry e;
    e.oid = oid;
    for (const auto& [member, field] : kTexts) e.*member = Text(f, field);
    try {
        // The currency's scaled value counts hundredths of a cent: 12,50 is 125000, giving 1250
        // cents, and any smaller part is cut off.
        e.cents = f.Item("BETRAG").Value().ToCurrency().scaled / 100;
    } catch (const host::AutomationError&) {
        e.cents = 0;
    }
    e.dueDate = DateOf(f, "Ausfuehrungsdatum");
    e.signedOn = DateOf(f, "Unterschrift");
    return e;
}

std::string EntryKey(const DebitEntry& entry) {
    constexpr size_t kOidLength = 38;
    // A key shorter than an object id names no source record, so the entry gets a fresh id
    // instead.
    std::string record = entry.dupCheck.size() >= kOidLength ? entry.dupCheck.substr(0, kOidLength)
                                                             : hostdb::NewOid();
    if (!entry.dueDate) return record;
    return hostdb::collect::DupCheckKey(record, entry.instrument == "G", *entry.dueDate);
}

std::string RequiredProblem(std::string_view value) {
    // Only blanks and tabs count as empty, and an empty value is empty too.
    return value.find_first_not_of(" \t") == std::string_view::npos ? "Bitte ausfüllen."
                                                                    : std::string();
}

std::string AmountText(std::int64_t cents) {
    return host::Variant(host::Currency::FromCents(cents)).ToText();
}

}  // namespace hostapp
