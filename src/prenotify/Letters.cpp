/*
 * Writes the pre-notification letters as PDF files from a spreadsheet template. For each payer a
 * fresh template workbook is opened, filled by FillLetter, exported and closed without saving; the
 * same payer is also filled into one combined workbook, opened from the template for the first
 * payer and given the template again for each further one, which is exported last as
 * kCombinedFile. Each path is appended to `written` as soon as its file is exported. The
 * spreadsheet application is quit both when all goes well and when an error is thrown.
 */
#include "prenotify/Letters.h"

#include <cstdio>

#include "common/CFiles.h"
#include "host/Spreadsheet.h"
#include "host/Utf8.h"
#include "prenotify/Money.h"

namespace kmdta::prenotify {
namespace {

// The program identifier the spreadsheet application is installed under.
constexpr const char* kSpreadsheetProgID = "Excel.Application";
constexpr const char* kTemplateName = "Vorabankuendigung.json";
// Characters of the payer's name in a file name; the rest is left off.
constexpr std::size_t kNameInFileName = 60;

std::string DayText(host::Date dt) { return dt.Format("dd.MM.yyyy"); }

// Each debit fills the current row, and a row is inserted below it before the next one; after the
// loop the two rows at the final position are deleted and the payer's total goes into the row then
// standing there. With two debits from row R, rows R and R+1 are filled and the total lands in row
// R+2.
void FillLetter(host::Workbook& wb, const Creditor& creditor, const Payer& payer,
                host::Date dtToday) {
    wb.SetCell(cell::kCreditorRow, 1, creditor.sName);
    wb.SetCell(cell::kPayerRow, 1, payer.sName);
    wb.SetCell(cell::kDateRow, 4, DayText(dtToday));
    wb.SetCell(cell::kCreditorIdRow, cell::kValueColumn, creditor.sGlaeubigerID);
    wb.SetCell(cell::kMandateRow, cell::kValueColumn, payer.sMandat);
    wb.SetCell(cell::kIbanRow, cell::kValueColumn, payer.sIban);
    int lRow = cell::kFirstDebitRow;
    for (const Debit& d : payer.debits) {
        wb.SetCell(lRow, 1, DayText(d.dtDue));
        wb.SetCell(lRow, 2, d.sPurpose);
        wb.SetCell(lRow, 4, EuroText(d.cents));
        ++lRow;
        wb.InsertRow(lRow);
    }
    wb.DeleteRow(lRow);
    wb.DeleteRow(lRow);
    wb.SetCell(lRow, 4, EuroText(payer.SumCents()));
}

}  // namespace

std::string LetterFileName(std::size_t n, const std::string& sPayer) {
    // The name is cut to kNameInFileName characters by UTF-8 count before CFiles makes it a valid
    // file name; control bytes then become "_".
    std::string sName = CFiles().GetValidFilename(host::utf8::Left(sPayer, kNameInFileName));
    for (char& c : sName)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    char sNumber[24];
    // Three digits at least: n = 7 with payer "X" gives "007 X.pdf"; an empty name gives
    // "007.pdf".
    std::snprintf(sNumber, sizeof sNumber, "%03zu", n);
    return std::string(sNumber) + (sName.empty() ? "" : " " + sName) + ".pdf";
}

std::string LetterTemplate(const std::string& sTemplateFolder) {
    CFiles files;
    const std::string sOwn = files.AddBackslash(sTemplateFolder) + kTemplateName;
    // A template in the given folder wins; otherwise the bare file name is returned.
    return files.FileExists(sOwn) ? sOwn : kTemplateName;
}

void WriteLetters(const Creditor& creditor, const std::vector<Payer>& payers, host::Date dtToday,
                  const std::string& sTemplate, const std::string& sFolder,
                  std::vector<std::string>& written) {
    host::SpreadsheetPtr app = host::CreateSpreadsheetObject(kSpreadsheetProgID);
    // The catch quits the application and rethrows, so the spreadsheet process does not outlive an
    // error.
    try {
        app->SetDisplayAlerts(false);
        host::Workbook* all = nullptr;
        for (std::size_t i = 0; i < payers.size(); ++i) {
            host::Workbook& one = app->OpenWorkbook(sTemplate);
            FillLetter(one, creditor, payers[i], dtToday);
            const std::string sFile = sFolder + "/" + LetterFileName(i + 1, payers[i].sName);
            one.ExportAsFixedFormat(sFile);
            written.push_back(sFile);
            one.SetSaved(true);
            one.Close(false);

            // The first payer opens the combined workbook; later payers add the template's sheets
            // to it before being filled in.
            if (!all)
                all = &app->OpenWorkbook(sTemplate);
            else
                all->AddSheets(sTemplate);
            FillLetter(*all, creditor, payers[i], dtToday);
        }
        if (all) {
            const std::string sFile = sFolder + "/" + kCombinedFile;
            all->ExportAsFixedFormat(sFile);
            written.push_back(sFile);
            all->SetSaved(true);
            all->Close(false);
        }
    } catch (...) {
        app->Quit();
        throw;
    }
    app->Quit();
}

}  // namespace kmdta::prenotify
