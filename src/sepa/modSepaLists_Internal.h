// Module state and procedures of modSepaLists, shared by its source files (and by the tests
// that drive single procedures). The public face of the module is modSepaLists.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"
#include "sepa/EntryTerms.h"
#include "sepa/modSepaLists.h"

namespace kmdta::modSepaLists {

// ---- module state of a run ------------------------------------------------------------

// Columns of arLs besides host::ValueGrid::OidColumn (-2).
enum LsColumn : int {
    colLastschriftart = 0,
    colAusfuehrungsdatum = 1,
    colLastschriftfolge = 2,
    colHerkunftsTabelle = 3,
    colMandatTabelle = 4,
    colMandatOid = 5,
    // Read with the others so that the checks before the walk need no record of their own.
    colUnterschrift = 6,
    kLsColumns = 7,
};

// One source table's confirmation settings.
struct ConfirmationTable {
    std::string sTable;
    std::string sField;
    std::string sPrq;
    std::string sLastUseField;
};

extern host::TablePtr mtblLs;
extern host::TablePtr mtblSik;
extern host::TablePtr mtblArchiv;
extern host::ValueGrid arLs;
extern long mlLast;
extern long mlCurrent;
extern long mlFilesCreated;
extern long mlEmptyFiles;
extern bool mbOnlyOneFile;
extern std::string msXmlFile;
extern std::string msHtmFile;
extern std::string msSikFile;
extern long mlFileHandle;
extern long mlDtaHandle;

extern std::string msAbsenderName;
extern std::string msAbsenderKontoinhaber;
extern std::string msAbsenderIBAN;
extern std::string msAbsenderSWIFTBIC;
extern std::string msAbsenderGlaeubigerID;

// One plan per row of arLs, in the same order.
extern std::vector<RowPlan> arPlan;

// Element 0 stays empty; the tables follow from 1 on.
extern std::vector<ConfirmationTable> arConfirmations;

// ---- names and texts ---------------------------------------------------------------------

inline constexpr const char* kLs = "KMDTA_Lastschriften";
inline constexpr const char* kSik = "KMDTA_LastschriftenSicherung";
inline constexpr const char* kArchiv = "KMDTA_LastschriftenArchiv";
inline constexpr const char* kCrLf = "\r\n";
// Below the base folder: the exchange files, and those withdrawn by a recovery.
inline constexpr const char* kExchangeFolder = "/AddOns/KMDTA/Austauschdateien";
inline constexpr const char* kWithdrawnFolder = "/AddOns/KMDTA/Zurückgezogen";

// The fields copied into the backup and the archive: debitlist::SepaBackupFields() and
// debitlist::SepaArchiveFields().

// ---- procedures ----------------------------------------------------------------------------

// Run driver
bool ReadLs(std::int32_t& eZahlInst, bool& bFromBackup);
// Last row index of arLs after ReadLs; -1 when there is no entry, kReadFailed when the read
// failed (its error has been shown).
inline constexpr long kReadFailed = -2;
long ReadLsLast(std::int32_t& eZahlInst, bool bFromBackup);
std::string ZahlInstKz(std::int32_t eZahlInst);
bool GetOnlyOneFileSetting();
std::string CreateFiles(std::int32_t& eZahlInst);

// Payment library
bool InitSevDll();
bool CreateXml(const std::string& sFile);
void CloseSevDll();

// File names; a file of B2B direct debits says so in its name.
std::string CreateXmlFilename(host::Date dtStart, host::Date dtExecution,
                              const std::string& sSequence, std::int32_t eZahlInst,
                              bool bB2B = false);
std::string CreateHtmFilename(host::Date dtStart, host::Date dtExecution,
                              const std::string& sSequence, std::int32_t eZahlInst,
                              bool bB2B = false);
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

// Groups and records; lScheme is the RowPlan's.
bool GetInitiatorData();
bool AddNewGroup(host::Date dtExecution, const std::string& sSequence, std::int32_t eZahlInst,
                 std::int32_t lScheme = kSchemeCore);
bool AddRec(long lRow, std::int32_t eZahlInst);
// The end-to-end id an entry without one gets, derived from the object id of its record: the
// id's 32 hex digits, or, for an id of another form, its characters of the SEPA set, at most
// 35 and without "/" at either end or "//".
std::string EndToEndIdOf(std::string_view sOid);
// Marks the current record of mtblLs as refused for `sReason` (its events do not run).
void MarkRefused(const std::string& sReason);

// ---- before the walk (modSepaLists_Plan.cpp) ---------------------------------------------

// Checks every row of arLs, refuses (in the list, with its reason) the rows that cannot be
// sent, moves due dates the bank would not take, and leaves arLs with the rows to be sent in
// the order of their groups (due date, sequence type, scheme), arPlan beside it.
// False after its error was shown.
bool PlanEntries(std::int32_t eZahlInst, DueDatePolicy policy);

// ---- what the run tells (modSepaLists_Report.cpp) -----------------------------------------

// Files begun in this run; the rows reported while a file is open belong to it.
extern long mlFileOrdinal;
void ResetRunReport();
void ReportRefused(const std::string& sZahler, const host::Variant& vBetrag,
                   const std::string& sReason);
void ReportMoved(const std::string& sZahler, const host::Variant& vBetrag, host::Date dtFrom,
                 host::Date dtTo);
// The open file was undone: its entries were not moved after all.
void ForgetOpenFileMoves();
// Hands the refused and moved entries of the open file (and, to the first note, those refused
// before any file) to the library for the next note.
void PassNoteRows();
// The lists of refused and moved entries that follow the summary; empty when there are none.
std::string ReportLists(std::int32_t eZahlInst);

// Backup and archive
void DeleteRecsInSIK(std::int32_t& eZahlInst);
// The backup of a run: BeginBackupOfRun at the start names the instrument; the first entry
// backed up (LastschriftInSicherung) clears the instrument's backup of the last run and
// its record of files inside the open unit; BeginBackupUnit when a unit begins,
// BackupClearingUndone when it is rolled back; RecordFileOfRun(exchange file) inside the
// transaction of each unit that commits.
void BeginBackupOfRun(std::int32_t eZahlInst);
void BeginBackupUnit();
void BackupClearingUndone();
void RecordFileOfRun(const std::string& sXmlFile);
// The names (without folder) of the exchange files of the last run of the instrument, the
// one its backup rows belong to.
std::vector<std::string> FilesOfLastRun(std::int32_t eZahlInst);
// The journal entry (followed by the instrument's code) that records them.
inline constexpr const char* kJournalLastRunFiles = "KMDTA_LastRunFiles_";
// Each copies the current list record, with the end-to-end id it was sent under: the list
// record itself does not carry it (it leaves the list once transmitted, and writing the id
// into it made every record of the list grow in the middle of the run).
void LastschriftInSicherung(const std::string& sZahler, const std::string& sEndToEndId);
void LastschriftInsArchiv(const std::string& sEndToEndId);
// False, after its error was shown, when the copy cannot be made.
bool CopyXmlToSik(const std::string& sSource, const std::string& sDestination);
// Deletes every list entry marked "OK"; false after its error was shown.
// With `bAfterThisRun`, at the end of a run, every mark is the run's own; otherwise marks
// without an archived copy are foreign: kept, unmarked, with the reason in BANK.
bool DeleteTransmittedRecs(bool bAfterThisRun = false);

// Confirmation
void GetConfirmationTables();
void SetLastExecutionDate(long lRow);
void SetConfirmationField(long lRow);

// ---- helpers -------------------------------------------------------------------------------

// Shows the exception being handled under "modSepaLists.<psProcedure>". Call it only inside
// a catch block.
void ShowError(std::string_view psProcedure);
// A message box titled with the add-on's display name.
int Msg(const std::string& text, int flags);
// Appends a line break and `text` to the error log when logging is on.
void Log(const std::string& text);
// The filter request "<table>->ZahlungsinstrumenteKz = "<code>"".
host::RequestPtr InstrumentFilter(const std::string& sTable, std::int32_t eZahlInst);
// "Lastschriften" or "Überweisungen".
std::string InstrumentWord(std::int32_t eZahlInst);
// The base folder of every file of the add-on: the folder of the database file.
std::string BaseFolder();
// Every "," replaced by ".".
std::string CommaToPoint(std::string text);

// Groups the writes of one exchange file: begun when a file is started, committed when it
// is finished. Kept as module state so that every way out of a run can close it.
void BeginFileTransaction();
void CommitFileTransaction();
void RollbackFileTransaction();
bool InFileTransaction();

// ---- one exchange file as a unit of work (modSepaLists_Unit.cpp) --------------------------

// Set when the open file's unit can no longer be committed as it is: an accepted entry
// whose marking or post-processing failed, or a write the database refused. The driver
// then abandons the file.
extern bool mbUnitBroken;
// Why AddNewGroup could not open its group; empty after an error it has shown itself.
extern std::string msGroupRefusal;

enum class FileOutcome {
    Written,  // committed, the files under their final names
    Empty,    // no entry accepted: no file, refusal texts committed
    Failed,   // undone (or, after the commit, waiting for its renames); the user was told
};

// Starts the unit of the file named msXmlFile, msHtmFile, msSikFile; returns the temporary
// name under which the library is to write the exchange file.
std::string BeginFileUnit();
// Ends, writes, commits and publishes the unit of the open library file.
FileOutcome FinishFileUnit(bool bFileHasData);
// Undoes the open unit: the library file discarded, the transaction rolled back, the
// temporary files removed, the refusal texts written again.
void AbandonFileUnit();
// Remembers a refusal text written in the open unit.
void NoteRefusal(const std::string& sOid, const std::string& sReason);

}  // namespace kmdta::modSepaLists
