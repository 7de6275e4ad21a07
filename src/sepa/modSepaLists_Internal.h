// What the files of modSepaLists share besides the run itself (sepa/SepaRun.h): names, texts
// and the procedures that keep no state of a run. The public face of the module is
// modSepaLists.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/DebitList.h"
#include "host/Host.h"
#include "sepa/EntryTerms.h"
#include "sepa/modSepaLists.h"

namespace kmdta::modSepaLists {

using host::debits::Instrument;

// ---- names and texts ---------------------------------------------------------------------

inline constexpr const char* kLs = host::debits::kList;
inline constexpr const char* kSik = host::debits::kBackup;
inline constexpr const char* kArchiv = host::debits::kArchive;
inline constexpr const char* kCrLf = "\r\n";

// The fields copied into the backup and the archive: debitlist::SepaBackupFields() and
// debitlist::SepaArchiveFields().

// "L" or "G", the mark of the instrument's entries in ZahlungsinstrumenteKz.
std::string ZahlInstKz(Instrument eZahlInst);
// "Lastschriften" or "Überweisungen".
std::string InstrumentWord(Instrument eZahlInst);
// The filter request "<table>->ZahlungsinstrumenteKz = "<code>"".
host::RequestPtr InstrumentFilter(const std::string& sTable, Instrument eZahlInst);

// ---- file names (modSepaLists_Naming.cpp) -------------------------------------------------

// File names; a file of B2B direct debits says so in its name, the one file of a run that
// keeps all its groups in one file (the setting KMDTA_OnlyOneFile) ends in "_etc".
std::string CreateXmlFilename(host::Date dtStart, host::Date dtExecution,
                              const std::string& sSequence, Instrument eZahlInst, bool bB2B = false,
                              bool bOnlyOneFile = false);
std::string CreateHtmFilename(host::Date dtStart, host::Date dtExecution,
                              const std::string& sSequence, Instrument eZahlInst, bool bB2B = false,
                              bool bOnlyOneFile = false);
std::string CreateSikFilename(const std::string& sXmlFile);

// The sequence types of a direct debit, by the code of the field Lastschriftfolge (letter case
// ignored): the library's value and the ending of the file name of a group.
struct SequenceCode {
    const char* sCode;
    std::int32_t lLibrary;
    const char* sFileSuffix;
};
inline constexpr SequenceCode kSequenceCodes[] = {
    {"E", 0, "_Erst"},    // first debit (FRST)
    {"F", 1, "_Folge"},   // following debit (RCUR)
    {"O", 2, "_Einmal"},  // one-off debit (OOFF)
    {"L", 3, "_Letzte"},  // final debit (FNAL)
};
// Nullptr for a code that is none of them.
const SequenceCode* SequenceCodeOf(std::string_view sSequence);

// ---- records (modSepaLists_Records.cpp) ---------------------------------------------------

// The end-to-end id an entry without one gets, derived from the object id of its record: the
// id's 32 hex digits, or, for an id of another form, its characters of the SEPA set, at most
// 35 and without "/" at either end or "//".
std::string EndToEndIdOf(std::string_view sOid);
// "1234.56": the amount as the library takes it, rounded to cents.
std::string AmountText(const host::Variant& vBetrag);

// ---- backup (modSepaLists_Backup.cpp) -----------------------------------------------------

// Removes the backup rows of the instrument; false after the error was shown.
bool DeleteRecsInSIK(Instrument eZahlInst);
// The names (without folder) of the exchange files of the last run of the instrument, the
// one its backup rows belong to.
std::vector<std::string> FilesOfLastRun(Instrument eZahlInst);
// The journal entry (followed by the instrument's code) that records them.
inline constexpr const char* kJournalLastRunFiles = "KMDTA_LastRunFiles_";
std::string LastRunFilesKey(Instrument eZahlInst);
// False, after its error was shown, when the copy cannot be made.
bool CopyXmlToSik(const std::string& sSource, const std::string& sDestination);

// ---- helpers -------------------------------------------------------------------------------

// Shows the exception being handled under "modSepaLists.<psProcedure>". Call it only inside
// a catch block. Showing an error changes nothing else: what the error means for the open
// unit its caller decides.
void ShowError(std::string_view psProcedure);
// Whether the exception being handled is a write the database refused (a full disk, a
// database gone read-only). Call it only inside a catch block.
bool IsStorageError();
// A message box titled with the add-on's display name.
int Msg(const std::string& text, int flags);
// Appends a line break and `text` to the error log when logging is on.
void Log(const std::string& text);
// The base folder of every file of the add-on: the folder of the database file.
std::string BaseFolder();

}  // namespace kmdta::modSepaLists
