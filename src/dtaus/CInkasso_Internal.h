// Names and texts shared by the files of CInkasso.
#pragma once

#include <exception>
#include <string>

#include "host/DebitList.h"

namespace kmdta::dtaus {

inline constexpr const char* kTblLs = host::debits::kList;
inline constexpr const char* kTblSik = host::debits::kBackup;
inline constexpr const char* kTblArchiv = host::debits::kArchive;

// Below the database folder.
inline constexpr const char* kDMFile = "DIRAD_Iradiri/DTAUS/DM/DTAUS0.TXT";
inline constexpr const char* kEUROFile = "DIRAD_Iradiri/DTAUS/EURO/DTAUS0.TXT";
inline constexpr const char* kBackupPrefix = "DIRAD_Iradiri/Sicherungen/DTAUS0";
inline constexpr const char* kListTemplate = "DIRAD_Iradiri/DTAUS/DTAUS0Liste.json";
inline constexpr const char* kNoteTemplate = "DIRAD_Iradiri/DTAUS/DTAUS0Begleitzettel.json";

inline constexpr const char* kCRLF = "\r\n";

// The journal entry naming the backup copy (without folder and without its "EURO") of the
// last run, the one the backup table holds: written in that run's transaction.
inline constexpr const char* kJournalLastRunFile = "KMDTA_LastRunFiles_DTAUS";
// Where the recovery puts the exchange file of the run it restores.
inline constexpr const char* kWithdrawnFolder = "DIRAD_Iradiri/DTAUS/Zurückgezogen";

// Shows the error through gErr under the procedure name.
void ShowError(const std::string& psProcedure, const std::exception& e);

}  // namespace kmdta::dtaus
