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

std::optional<host::Date> DateOf(host::Fields& fields, const char* name) {
    const host::Variant& v = fields.Item(name).Value();
    if (v.type() != host::Variant::Type::Date) return std::nullopt;
    return v.ToDate();
}

}  // namespace

DebitEntry LoadEntry(host::Database& db, const std::string& oid) {
    auto table = db.GetTables().Item(kDebitListTable);
    table->GotoOid(oid);
    auto& f = table->GetFields();
    DebitEntry e;
    e.oid = oid;
    e.payer = Text(f, "ZAHLER");
    e.iban = Text(f, "IBAN");
    e.bic = Text(f, "SWIFTBIC");
    e.firstLine = Text(f, "ERSTZEILE");
    e.secondLine = Text(f, "ZWEITZEILE");
    e.mandate = Text(f, "Mandat");
    e.art = Text(f, "Lastschriftart");
    e.sequence = Text(f, "Lastschriftfolge");
    e.instrument = Text(f, "ZahlungsinstrumenteKz");
    e.currency = Text(f, "WAEHRUNG");
    try {
        e.cents = f.Item("BETRAG").Value().ToCurrency().scaled / 100;
    } catch (const host::AutomationError&) {
        e.cents = 0;
    }
    e.dueDate = DateOf(f, "Ausfuehrungsdatum");
    e.signedOn = DateOf(f, "Unterschrift");
    e.dupCheck = Text(f, "DupCheck");
    e.source = Text(f, "HerkunftsTabelle");
    e.mandateTable = Text(f, "MandatTabelle");
    e.mandateOid = Text(f, "MandatOid");
    e.account = Text(f, "KTO_NR");
    e.bankCode = Text(f, "BLZ");
    return e;
}

std::string EntryKey(const DebitEntry& entry) {
    constexpr size_t kOidLength = 38;
    const std::string record = entry.dupCheck.size() >= kOidLength
                                   ? entry.dupCheck.substr(0, kOidLength)
                                   : hostdb::NewOid();
    if (!entry.dueDate) return record;
    return hostdb::collect::DupCheckKey(record, entry.instrument == "G", *entry.dueDate);
}

std::string AmountText(std::int64_t cents) {
    return host::Variant(host::Currency::FromCents(cents)).ToText();
}

}  // namespace hostapp
