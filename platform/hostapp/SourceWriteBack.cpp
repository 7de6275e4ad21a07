/*
 * Compares a corrected debit entry with the stored one over payer, IBAN, BIC and mandate
 * reference, and works out for each changed value which field of which record would take it back.
 * PlanWriteBack first settles reasons that rule out every value: no source record, no source
 * table, or no table setting. Locate then resolves each value's setting expression through
 * PlainFieldOf to a table, field and object id, or records why it cannot. ApplyWriteBack writes
 * only the items without a problem and builds the new payment key from the values as written back.
 */
#include "SourceWriteBack.h"

#include "common/BankIds.h"
#include "debitlist/TableSetting.h"
#include "host/AutomationError.h"
#include "hostdb/Names.h"
#include "hostdb/collect/Collect.h"
#include "hostdb/expr/Lexer.h"

namespace hostapp {
namespace {

namespace debitlist = kmdta::debitlist;
// Length of an object id; the duplicate-check key starts with the source record's id.
constexpr size_t kOidLength = 38;

// The values a correction may carry back, and the setting position that gave each.
struct Corrected {
    const char* label;
    std::string DebitEntry::*member;
    debitlist::SettingPos pos;
    bool bankId;  // compared without blanks and letter case
};
// This order is the order of the plan's items.
const Corrected kCorrected[] = {
    {"Zahler", &DebitEntry::payer, debitlist::posZahler, false},
    {"IBAN", &DebitEntry::iban, debitlist::posIBAN, true},
    {"BIC", &DebitEntry::bic, debitlist::posBIC, true},
    {"Mandatsreferenz", &DebitEntry::mandate, debitlist::posMandat, false},
};

bool Same(const Corrected& c, const std::string& a, const std::string& b) {
    if (c.bankId) return kmdta::bankids::Compact(a) == kmdta::bankids::Compact(b);
    return a == b;
}

// Both names are folded the same way before comparison, so a setting may spell a table name
// differently from the database.
bool SameName(std::string_view a, std::string_view b) { return hostdb::Fold(a) == hostdb::Fold(b); }

// The record of `table` that the source record links to: the value of a source field with
// "Oid" in its name that is an object id of `table`; empty when there is none.
std::string LinkedOid(host::Table& source, host::Table& linked) {
    auto& fields = source.GetFields();
    for (int i = 0; i < fields.Count(); ++i) {
        if (hostdb::Fold(fields.Item(i).Name()).find("oid") == std::string::npos) continue;
        std::string oid = fields.Item(i).Value().ToText();
        if (oid.size() == kOidLength && linked.FindOid(oid)) return oid;
    }
    return {};
}

// Where the value of setting position `pos` would go, filled into `item`.
void Locate(host::Database& db, const std::vector<std::string>& setting, const Corrected& c,
            const DebitEntry& before, host::Table& source, WriteBackItem& item) {
    // A position beyond the setting gives an empty expression, which PlainFieldOf rejects, hence
    // "kein Ausdruck".
    const std::string expression =
        static_cast<size_t>(c.pos) < setting.size() ? setting[static_cast<size_t>(c.pos)] : "";
    std::string linked;
    const std::string field = PlainFieldOf(expression, source.Name(), linked);
    if (field.empty()) {
        item.problem = "wird berechnet (" + (expression.empty() ? "kein Ausdruck" : expression) +
                       ") und kann nicht zurückgeschrieben werden";
        return;
    }
    // By default the value goes to the source record named at the start of the duplicate-check
    // key.
    std::string oid = before.dupCheck.substr(0, kOidLength);
    std::string table = source.Name();
    if (!linked.empty() && !SameName(linked, source.Name())) {
        if (!db.GetTables().Exists(linked)) {
            item.problem = "die Tabelle '" + linked + "' gibt es nicht";
            return;
        }
        auto other = db.GetTables().Item(linked);
        table = other->Name();
        // The entry's own mandate record is preferred when the expression names the mandate table
        // and that record still exists; otherwise a link from the source record's fields is looked
        // up.
        if (SameName(linked, before.mandateTable) && before.mandateOid.size() == kOidLength &&
            other->FindOid(before.mandateOid))
            oid = before.mandateOid;
        else
            oid = LinkedOid(source, *other);
        if (oid.empty()) {
            item.problem = "kein Datensatz in '" + table + "' ist mit dem Mitglied verknüpft";
            return;
        }
    }
    auto target = db.GetTables().Item(table);
    // The field must exist in the target table; its name is then taken in the table's own
    // spelling.
    if (!target->GetFields().Exists(field)) {
        item.problem = "die Tabelle '" + table + "' hat kein Feld '" + field + "'";
        return;
    }
    item.table = table;
    item.field = target->GetFields().Item(field).Name();
    item.oid = oid;
}

}  // namespace

bool WriteBackPlan::AnyWritable() const {
    for (const auto& i : items)
        if (i.Writable()) return true;
    return false;
}

std::string PlainFieldOf(const std::string& expression, const std::string& table,
                         std::string& linkedTable) {
    // Cleared first, so every early return leaves it empty.
    linkedTable.clear();
    std::vector<hostdb::expr::Token> t;
    // An expression the tokenizer rejects counts as not plain.
    try {
        t = hostdb::expr::Tokenize(expression);
    } catch (const host::AutomationError&) {
        return {};
    }
    using hostdb::expr::Tok;
    // Dropping the end marker leaves exactly one token for "Feld" or three for "Tabelle->Feld".
    if (!t.empty() && t.back().kind == Tok::End) t.pop_back();
    // E.g. "Zahler" gives field Zahler with linkedTable empty; "Mandate->IBAN" with table
    // "Mitglieder" gives IBAN and linkedTable "Mandate"; "A + B" gives the empty text.
    if (t.size() == 1 && t[0].kind == Tok::Name) return t[0].text;
    if (t.size() == 3 && t[0].kind == Tok::Name && t[1].kind == Tok::Arrow &&
        t[2].kind == Tok::Name) {
        // An arrow that names the source table itself leaves linkedTable empty.
        if (!SameName(t[0].text, table)) linkedTable = t[0].text;
        return t[2].text;
    }
    return {};
}

WriteBackPlan PlanWriteBack(host::Database& db, const DebitEntry& before, const DebitEntry& after) {
    WriteBackPlan plan;
    plan.source = before.source;
    // Only changed values get an item; an unchanged entry gives an empty plan and no lookup at
    // all.
    for (const auto& c : kCorrected)
        if (!Same(c, before.*c.member, after.*c.member))
            plan.items.push_back({c.label, before.*c.member, after.*c.member, {}, {}, {}, {}});
    if (plan.items.empty()) return plan;

    std::string whole;  // a reason that holds for every value
    host::TablePtr source;
    std::vector<std::string> setting;
    // The key must start with '{' and hold at least a full object id, else the entry was never
    // collected from a record.
    if (before.source.empty() || before.dupCheck.size() < kOidLength || before.dupCheck[0] != '{') {
        whole = "der Eintrag stammt aus keinem Datensatz einer Quelltabelle";
    } else if (!db.GetTables().Exists(before.source)) {
        whole = "die Quelltabelle '" + before.source + "' gibt es nicht mehr";
    } else {
        source = db.GetTables().Item(before.source);
        if (!source->FindOid(before.dupCheck.substr(0, kOidLength)))
            whole = "sein Datensatz in '" + source->Name() + "' existiert nicht mehr";
        else if (!source->HasProperties() ||
                 !source->GetProperties().Exists(debitlist::kSettingProperty))
            whole = "die Tabelle '" + source->Name() + "' hat keine Tabelleneinstellung";
        else
            setting = debitlist::SplitTableSetting(
                source->GetProperties().Item(debitlist::kSettingProperty).Value().ToText());
    }
    for (auto& item : plan.items) {
        // One shared reason is copied into every item, so none of them is writable.
        if (!whole.empty()) {
            item.problem = whole;
            continue;
        }
        for (const auto& c : kCorrected)
            if (item.label == c.label) Locate(db, setting, c, before, *source, item);
        // Locating a linked record moves nothing the next value needs: the source record
        // stays current.
    }
    return plan;
}

std::string ApplyWriteBack(host::Database& db, const WriteBackPlan& plan, const DebitEntry& before,
                           const DebitEntry& after) {
    // Starts from the stored entry and takes the corrected value only for items actually written,
    // so the key reflects the source as it now is.
    DebitEntry now = before;  // what the source gives once the values are back
    for (const auto& item : plan.items) {
        if (!item.Writable()) continue;
        auto table = db.GetTables().Item(item.table);
        // Each item moves its table to its record, sets the field and writes it before the next
        // item is handled.
        table->GotoOid(item.oid);
        table->GetFields().Item(item.field).SetValue(host::Variant(item.newValue));
        table->Write();
        for (const auto& c : kCorrected)
            if (item.label == c.label) now.*c.member = after.*c.member;
    }
    // The date the payment was asked for: the old key's, else the one of the duplicate check.
    std::optional<host::Date> asked = hostdb::collect::PaymentKeyDate(before.paymentKey);
    // After the object id and three further characters the duplicate-check key holds the date;
    // text that is no date is ignored.
    if (!asked && before.dupCheck.size() > kOidLength + 3) {
        try {
            asked = host::Variant(before.dupCheck.substr(kOidLength + 3)).ToDate();
        } catch (const host::AutomationError&) {
        }
    }
    if (!asked) asked = before.dueDate;
    // With no date from any source the old key is kept unchanged.
    if (!asked) return before.paymentKey;
    return hostdb::collect::PaymentKey({before.instrument == "G", now.mandate, now.iban, now.payer,
                                        before.firstLine, before.secondLine, *asked});
}

}  // namespace hostapp
