#include "debitlist/SaveDebitEntries.h"

#include "common/Globals.h"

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

void SaveDebitEntries(host::ListView& pLvw, host::Collection& pCol) {
    host::TablePtr tbl = gDB->GetTables().Item("KMDTA_Lastschriften");

    // Entries the user removed from the view.
    const int removed = pCol.Count();
    for (int i = 1; i <= removed; ++i) {
        tbl->GotoOid(pCol.Item(i).ToText());
        tbl->Delete(1);
    }
    const int left = pCol.Count();
    for (int i = 0; i < left; ++i) pCol.Remove(1);

    // Entries not stored yet have no object id in column 8.
    const int items = pLvw.Count();
    for (int i = 1; i <= items; ++i) {
        host::ListItem& item = pLvw.Item(i);
        if (!item.SubItem(kOidColumn).empty()) continue;
        tbl->SetRecord(tbl->DefaultRecord(0));
        host::Fields& fields = tbl->GetFields();
        for (const auto& c : kColumns)
            fields.Item(c.field).SetValue(host::Variant(ColumnText(item, c.column)));
        tbl->Insert(0);
        item.SetSubItem(kOidColumn, tbl->Oid());
    }
}

}  // namespace kmdta::debitlist
