// The printouts of the DTAUS run: the list of the entries and the accompanying note.
#include "dtaus/Amount.h"
#include "dtaus/CApplications.h"
#include "dtaus/CInkasso.h"
#include "dtaus/CInkasso_Internal.h"
#include "dtaus/Nachlauf.h"

namespace kmdta {
namespace {

// The rows above this one hold the header cells that are filled in below.
constexpr int kFirstListRow = 8;

host::Variant Count(long n) { return host::Variant(static_cast<long long>(n)); }
host::Variant Sum(std::uint64_t n) { return host::Variant(std::to_string(n)); }

// Alerts off, marked as saved, closed without saving.
void CloseWithoutSaving(host::SpreadsheetApplication& app, host::Workbook& wb) {
    // Alerts are turned off and the workbook is marked saved, so closing asks nothing; since it is
    // never saved, the template file keeps its rows for the next run.
    app.SetDisplayAlerts(false);
    wb.SetSaved(true);
    wb.Close(false);
}

}  // namespace

void CInkasso::PrintLists() {
    // The old reference is released before a new application is obtained; the list is always
    // printed, the note only for NoteAndList.
    mExcel.reset();
    mExcel = CApplications().ExcelApp();
    PrintList(*mExcel);
    if (miChoice == dtaus::choice::NoteAndList) PrintNote(*mExcel);
    mExcel->Quit();
    mExcel.reset();
}

void CInkasso::PrintList(host::SpreadsheetApplication& app) {
    host::Workbook& wb = app.OpenWorkbook(msDbFolder + dtaus::kListTemplate);
    int lRow = kFirstListRow;
    for (const ListRow& r : marListRows) {
        wb.SetCell(lRow, 1, r.sZahler);
        wb.SetCell(lRow, 2, r.sBLZ);
        wb.SetCell(lRow, 3, r.sKtoNr);
        wb.SetCell(lRow, 4, r.sWaehrung);
        wb.SetCell(lRow, 5, r.sBetrag);
        wb.SetCell(lRow, 7, r.sErstzeile);
        wb.SetCell(lRow, 8, r.sZweitzeile);
        ++lRow;
        // A blank row goes in below each written row, so after the loop lRow is that blank row;
        // with no entries, lRow stays 8.
        wb.InsertRow(lRow);
    }
    // Two rows go at lRow: the last blank row and the one after it. The rows below move up, and
    // the file name then goes into the row that moved up to lRow.
    wb.DeleteRow(lRow);
    wb.DeleteRow(lRow);

    wb.SetCell(lRow, 1, "Datei: " + msEUROFile);
    wb.SetCell(3, 2, Count(mlCCount));
    wb.SetCell(3, 4, "EURO");
    // The cent sum is written as text with a decimal comma: 100000 gives "1000,00".
    wb.SetCell(3, 5, dtaus::SumText(static_cast<std::int64_t>(mcBetragSumme)));
    wb.SetCell(1, 8, mAuftraggeber.sKontobezeichnung);
    wb.SetCell(2, 8, mAuftraggeber.sBLZ);
    wb.SetCell(3, 8, mAuftraggeber.sKontoNr);
    wb.SetCell(4, 8, Sum(mlBLZSumme));
    wb.SetCell(5, 8, Sum(mlKontoSumme));

    wb.PrintOut(1);
    CloseWithoutSaving(app, wb);
}

void CInkasso::PrintNote(host::SpreadsheetApplication& app) {
    host::Workbook& wb = app.OpenWorkbook(msDbFolder + dtaus::kNoteTemplate);
    wb.SetCell(8, 4, mAuftraggeber.sBLZ);
    wb.SetCell(18, 4, Count(mlCCount));
    wb.SetCell(21, 3, "EUR");
    wb.SetCell(21, 4, dtaus::SumText(static_cast<std::int64_t>(mcBetragSumme)));
    wb.SetCell(24, 4, Sum(mlBLZSumme));
    wb.SetCell(25, 4, Sum(mlKontoSumme));
    wb.SetCell(28, 4, mAuftraggeber.sBLZ);
    wb.SetCell(29, 4, mAuftraggeber.sKontoNr);
    wb.SetCell(31, 4, mAuftraggeber.sKontobezeichnung);
    wb.PrintOut(2);
    CloseWithoutSaving(app, wb);
}

}  // namespace kmdta
