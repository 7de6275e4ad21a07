// One SEPA run of one payment instrument: from the entries of the debit list to exchange files,
// notes and backup copies, one file at a time as a unit of work, and the way back from the
// backup. Everything a run knows lives in its object, made for one run and dropped after it;
// the methods keep the procedure names of the module (modSepaLists).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "common/FileUnit.h"
#include "host/Host.h"
#include "host/Transaction.h"
#include "sepa/PlannedRows.h"
#include "sepa/modSepaLists_Internal.h"

namespace kmdta::modSepaLists {

class SepaRun {
public:
    explicit SepaRun(Instrument eZahlInst) : meZahlInst(eZahlInst) {}
    SepaRun(const SepaRun&) = delete;
    SepaRun& operator=(const SepaRun&) = delete;

    // Returns the summary text; empty when the run stopped early.
    std::string CreateSepaFiles();
    // Puts the entries of the last run of this instrument back into the list.
    bool RecoverSepaEntries();
    // Removes the entries marked "OK" (see modSepaLists.h).
    bool RemoveTransmittedEntries();

private:
    // ---- one entry, read once --------------------------------------------------------------

    // What the walk reads of a list entry, once, for the library, its marks and its
    // confirmation.
    struct Entry {
        std::string sOid;
        host::Variant vBetrag;             // formatted for the library only (AmountText)
        host::Variant vAusfuehrungsdatum;  // as the entry asked for it
        std::string sZahler, sIBAN, sBIC, sPurpose, sMandat, sUnterschrift;
        std::string sHerkunftsTabelle, sMandatTabelle, sMandatOid;
        std::string sDupCheck, sEndToEndId;
    };

    // ---- the run driver (modSepaLists_Run.cpp) ---------------------------------------------

    // Reads the instrument's entries of the list (or of its backup) row by row, in the order
    // of the index "Ausgabe", the columns of LsColumn; false after its error was shown.
    bool ReadLs(bool bFromBackup, const host::Table::RowVisitor& visit);
    // 0 when the list (or its backup) holds an entry of the instrument, -1 when not,
    // kReadFailed when the read failed (its error has been shown).
    static constexpr long kReadFailed = -2;
    long ReadLsLast(bool bFromBackup);
    bool GetOnlyOneFileSetting();
    std::string CreateFiles();
    bool StartFile(host::Date dtExecution, const std::string& sSequence, std::int32_t lScheme);
    std::string Stopped(const std::vector<std::string>& emptyFiles);
    std::string Summary(const std::vector<std::string>& emptyFiles, long nRemaining);
    long EntriesIn(const char* sTable, int maxRows);
    bool InitiatorDataValid();
    void ShowProgress(long lEntriesDone);

    // ---- the payment library (modSepaLists_Library.cpp) ------------------------------------

    bool InitSevDll();
    bool CreateXml(const std::string& sFile);
    void CloseSevDll();

    // ---- groups and records (modSepaLists_Records.cpp) -------------------------------------

    bool GetInitiatorData();
    // lScheme is the RowPlan's.
    bool AddNewGroup(host::Date dtExecution, const std::string& sSequence, std::int32_t lScheme);
    bool AddRec(long lRow);
    // On a database behind a network: reads ahead, in a few statements, what the next
    // entries of the open file look up one by one (their list records, addresses, mandates,
    // source records and archive keys), up to the end of their group.
    void ReadAheadFrom(long lRow);
    // Reads the current record of mtblLs into `entry`.
    void ReadEntry(Entry& entry);
    // Marks the current record of mtblLs as refused for `sReason` (its events do not run).
    void MarkRefused(const std::string& sReason);

    // ---- before the walk (modSepaLists_Plan.cpp) -------------------------------------------

    // Reads the instrument's entries (ReadLs), refuses (in the list, with its reason) those
    // that cannot be sent, moves due dates the bank would not take, and leaves arLs with the
    // rows to be sent in the order of their groups (due date, sequence type, scheme).
    // `lRead` tells how many entries there were. False after its error was shown.
    bool PlanEntries(DueDatePolicy policy, long& lRead);
    // The facts of one row as ReadLs gives it.
    DueDateFacts FactsOf(const std::vector<host::Variant>& values) const;
    // A refusal found before the walk.
    struct PlanRefusal {
        std::string sOid;
        std::string sReason;
    };
    void WriteRefusals(const std::vector<PlanRefusal>& refusals);

    // ---- what the run tells (modSepaLists_Report.cpp) --------------------------------------

    struct ReportRow {
        std::string sZahler;
        std::optional<std::int64_t> lCents;  // nullopt: the amount is no number
        std::string sBetrag;                 // the amount as stored, when it is none
        std::string sReason;                 // refused
        host::Date dtFrom, dtTo;             // moved
        long lFile = 0;                      // mlFileOrdinal when reported; 0 before any file
    };
    ReportRow RowFor(const std::string& sZahler, const host::Variant& vBetrag) const;
    void ResetRunReport();
    void ReportRefused(const std::string& sZahler, const host::Variant& vBetrag,
                       const std::string& sReason);
    void ReportMoved(const std::string& sZahler, const host::Variant& vBetrag, host::Date dtFrom,
                     host::Date dtTo);
    // The open file was undone: its entries were not moved after all.
    void ForgetOpenFileMoves();
    // Hands the refused and moved entries of the open file (and, to the first note, those
    // refused before any file) to the library for the next note.
    void PassNoteRows();
    // The lists of refused and moved entries that follow the summary; empty when there are
    // none.
    std::string ReportLists() const;

    // ---- backup and archive (modSepaLists_Backup.cpp) --------------------------------------

    // The backup of a run: the first entry backed up (LastschriftInSicherung) clears the
    // instrument's backup of the last run and its record of files inside the open unit;
    // BeginBackupUnit when a unit begins, BackupClearingUndone when it is rolled back;
    // RecordFileOfRun(exchange file) inside the transaction of each unit that commits.
    void BeginBackupUnit();
    void BackupClearingUndone();
    void RecordFileOfRun(const std::string& sXmlFile);
    // Each copies the current list record, with the end-to-end id it was sent under: the list
    // record itself does not carry it (it leaves the list once transmitted, and writing the
    // id into it made every record of the list grow in the middle of the run).
    void LastschriftInSicherung(const Entry& entry);
    void LastschriftInsArchiv(const Entry& entry);
    host::Table::FieldValues& EndToEndIdValue(const std::string& sEndToEndId);
    // Deletes every list entry marked "OK"; false after its error was shown.
    // With `bAfterThisRun`, at the end of a run, every mark is the run's own; otherwise marks
    // without an archived copy are foreign: kept, unmarked, with the reason in BANK.
    bool DeleteTransmittedRecs(bool bAfterThisRun = false);

    // ---- confirmation (modSepaLists_Confirm.cpp) -------------------------------------------

    struct ConfirmationTable {
        std::string sTable;
        std::string sField;
        std::string sPrq;
        std::string sLastUseField;
    };
    void GetConfirmationTables();
    const ConfirmationTable* FindConfirmation(const std::string& sTable) const;
    void SetLastExecutionDate(long lRow, const Entry& entry);
    void SetConfirmationField(long lRow, const Entry& entry);
    // Statements whose failures are only logged (see the .cpp); a write the database refused
    // breaks the open unit all the same.
    void Suspended(const std::string& sZahler, const char* sMessage,
                   std::initializer_list<std::function<void()>> statements);

    // ---- one exchange file as a unit of work (modSepaLists_Unit.cpp) -----------------------

    enum class FileOutcome {
        Written,  // committed, the files under their final names
        Empty,    // no entry accepted: no file, refusal texts committed
        Failed,   // undone (or, after the commit, waiting for its renames); the user was told
    };
    // Starts the unit of the file named msXmlFile, msHtmFile, msSikFile; returns the
    // temporary name under which the library is to write the exchange file.
    std::string BeginFileUnit();
    // Opens the unit's transaction, once the library file is created.
    void BeginFileTransaction();
    // Commits it; a failing commit has undone it before it raises.
    void CommitFileTransaction();
    // Ends, writes, commits and publishes the unit of the open library file.
    FileOutcome FinishFileUnit(bool bFileHasData);
    // Undoes the open unit: the library file discarded, the transaction rolled back, the
    // temporary files removed, the refusal texts written again.
    void AbandonFileUnit();
    // Remembers a refusal text written in the open unit.
    void NoteRefusal(const std::string& sOid, const std::string& sReason);
    // The open unit can no longer be committed as it is: an accepted entry whose marking or
    // post-processing failed, or a write the database refused. The walk then abandons it.
    void BreakUnit() { mUnit.Break(); }
    // A step of the open unit failed: shows the exception being handled, and breaks the unit
    // when it is a write the database refused. Call it only inside a catch block.
    void UnitStepFailed(std::string_view psProcedure) {
        if (IsStorageError()) BreakUnit();
        ShowError(psProcedure);
    }
    bool UnitBroken() const { return mUnit.GetState() == FileUnit::State::Broken; }
    void WriteRefusalsAgain();

    // ---- the run's state ---------------------------------------------------------------------

    // The values ReadLs gives of each entry: what the plan needs.
    enum LsColumn : int {
        colLastschriftart = 0,
        colAusfuehrungsdatum = 1,
        colLastschriftfolge = 2,
        colUnterschrift = 3,
    };

    const Instrument meZahlInst;
    bool IsDebit() const { return meZahlInst == Instrument::DirectDebit; }

    host::TablePtr mtblLs;
    host::TablePtr mtblSik;
    host::TablePtr mtblArchiv;
    // The rows to be sent, in the order of their groups (PlanEntries), their ids and
    // sequence texts kept once each.
    std::vector<PlannedRow> arLs;
    OidStore mOids;
    SequenceTexts mSequences;
    host::Date DueDateOf(long lRow) const {
        return host::Date{arLs[static_cast<size_t>(lRow)].dtDue};
    }
    long mlLast = -1;
    long mlCurrent = 0;
    long mlAheadEnd = 0;  // the first row of the open unit not read ahead
    long mlFilesCreated = 0;
    long mlEmptyFiles = 0;
    bool mbOnlyOneFile = false;

    std::string msAbsenderName;
    std::string msAbsenderKontoinhaber;
    std::string msAbsenderIBAN;
    std::string msAbsenderSWIFTBIC;
    std::string msAbsenderGlaeubigerID;

    // Element 0 stays empty; the tables follow from 1 on.
    std::vector<ConfirmationTable> arConfirmations = std::vector<ConfirmationTable>(1);

    // The open file: its names, the library's handles, its unit and the unit's transaction.
    std::string msXmlFile;
    std::string msHtmFile;
    std::string msSikFile;
    std::int32_t mlFileHandle = 0;  // the library's handles
    std::int32_t mlDtaHandle = 0;
    FileUnit mUnit;
    std::optional<host::Transaction> mTransaction;
    std::string msTempXml;
    std::string msTempHtm;
    std::string msTempSik;
    // The refusals written in the open unit, to be written again when the unit is undone.
    struct Refusal {
        std::string sOid;
        std::string sReason;
    };
    std::vector<Refusal> marRefused;
    // Why AddNewGroup could not open its group; empty after an error it has shown itself.
    std::string msGroupRefusal;

    // Whether a unit of the run has cleared the backup of the last run already, and whether
    // that was the open unit (undone with it).
    bool mbBackupCleared = false;
    bool mbClearedInOpenUnit = false;
    // The end-to-end id an entry's backup and archive rows get; made once, its value replaced
    // for every entry.
    host::Table::FieldValues mEndToEndIdValue{{"EndToEndId", host::Variant()}};

    // What the run tells: files begun in this run (the rows reported while a file is open
    // belong to it), refused and moved entries.
    long mlFileOrdinal = 0;
    std::vector<ReportRow> marRunRefused;
    std::vector<ReportRow> marRunMoved;
    bool mbEarlyRowsNoted = false;
};

}  // namespace kmdta::modSepaLists
