#include "debitlist/SaveDebitEntries.h"

#include "common/Globals.h"
#include "host/DebitList.h"
#include "host/TransmittedMark.h"
#include "host/UserInteraction.h"

namespace kmdta::debitlist {

namespace {
// Column of the list view -> field of the debit list, in the order they are assigned.
struct ColumnField {
    int column;
    const char* field;
};
constexpr ColumnField kColumns[] = {
    {0, "ZAHLER"}, {1, "KTO_NR"},    {2, "BLZ"},        {3, "BANK"},     {4, "WAEHRUNG"},
    {5, "BETRAG"}, {6, "ERSTZEILE"}, {7, "ZWEITZEILE"}, {9, "DupCheck"}, {10, "HerkunftsTabelle"},
};
constexpr int kOidColumn = 8;

std::string ColumnText(const host::ListItem& item, int column) {
    return column == 0 ? item.Text() : item.SubItem(column);
}

}  // namespace

const char* const kMarkCleared =
    "BLZ \"OK\" entfernt: nur ein Zahlungslauf markiert Einträge als übertragen";

void SaveDebitEntries(host::ListView& pLvw, host::Collection& pCol) {
    host::TablePtr tbl = gDB->GetTables().Item(host::debits::kList);

    // Entries the user removed from the view.
    const int removed = pCol.Count();
    for (int i = 1; i <= removed; ++i) {
        tbl->GotoOid(pCol.Item(i).ToText());
        tbl->Delete(1);
    }
    const int left = pCol.Count();
    for (int i = 0; i < left; ++i) pCol.Remove(1);

    // Entries not stored yet have no object id in column 8.
    // An entry the view marks "OK" would be taken for transmitted and removed at the next
    // run without being paid: it is stored without the mark, the reason in place of the
    // bank name, where the user sees it in the list.
    std::string sCleared;
    const int items = pLvw.Count();
    for (int i = 1; i <= items; ++i) {
        host::ListItem& item = pLvw.Item(i);
        if (!item.SubItem(kOidColumn).empty()) continue;
        tbl->SetRecord(tbl->DefaultRecord(0));
        host::Fields& fields = tbl->GetFields();
        for (const auto& c : kColumns)
            fields.Item(c.field).SetValue(host::Variant(ColumnText(item, c.column)));
        if (host::IsTransmittedMark(ColumnText(item, 2))) {
            fields.Item("BLZ").SetValue(host::Variant(""));
            fields.Item("BANK").SetValue(host::Variant(kMarkCleared));
            item.SetSubItem(2, "");
            item.SetSubItem(3, kMarkCleared);
            sCleared += "\r\n" + ColumnText(item, 0) + " (" + ColumnText(item, 5) + ")";
        }
        tbl->Insert(0);
        item.SetSubItem(kOidColumn, tbl->Oid());
    }
    if (!sCleared.empty())
        host::UI().MsgBox(
            "Diese Einträge trugen in der BLZ die Markierung \"OK\" für schon "
            "übertragene Zahlungen. Nur ein Zahlungslauf setzt sie; die Einträge "
            "wurden ohne sie gespeichert und werden beim nächsten Lauf bezahlt:" +
                sCleared,
            host::mb::Exclamation, gAddonName);
}

}  // namespace kmdta::debitlist
