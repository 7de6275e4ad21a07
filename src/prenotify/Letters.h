// The letters of the pre-notifications, filled into the template "Vorabankuendigung.json" by
// the spreadsheet application and written as PDF files: one per payer, and one with all of
// them for printing.
#pragma once

#include <string>
#include <vector>

#include "host/Variant.h"
#include "prenotify/Payers.h"

namespace kmdta::prenotify {

struct Creditor {
    std::string sName;
    std::string sGlaeubigerID;
};

// Cells of the template, rows and columns from 1.
namespace cell {
inline constexpr int kCreditorRow = 1;  // column 1
inline constexpr int kPayerRow = 3;     // column 1
inline constexpr int kDateRow = 5;      // column 4
inline constexpr int kCreditorIdRow = 14;
inline constexpr int kMandateRow = 15;
inline constexpr int kIbanRow = 16;  // the three in column 3
inline constexpr int kValueColumn = 3;
// The debits from this row down: due date (1), purpose (2), amount (4); the row after the
// first is removed, the sum follows the debits (column 4).
inline constexpr int kFirstDebitRow = 19;
}  // namespace cell

// The file name of a payer's letter: its number in the list and the payer's name, made
// fit for a file name ("003 Müller_Schmidt.pdf").
std::string LetterFileName(std::size_t n, const std::string& sPayer);

// The template the letters use: "Vorabankuendigung.json" in `sTemplateFolder` when there is
// one, else the one the program ships.
std::string LetterTemplate(const std::string& sTemplateFolder);

// Writes the letters into `sFolder` (which exists and is empty) and returns their files, the
// combined one last; every file written is listed in `written` as soon as it is there.
// AutomationError when a letter cannot be written.
void WriteLetters(const Creditor& creditor, const std::vector<Payer>& payers, host::Date dtToday,
                  const std::string& sTemplate, const std::string& sFolder,
                  std::vector<std::string>& written);

// The combined file's name.
inline constexpr const char* kCombinedFile = "Alle Vorabankündigungen.pdf";

}  // namespace kmdta::prenotify
