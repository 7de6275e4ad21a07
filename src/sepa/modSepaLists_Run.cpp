// The SEPA run driver: preconditions, reading the entries, the walk through groups and
// files, and the summary.
#include <cassert>
#include <memory>

#include "common/BankIds.h"
#include "common/CConfig.h"
#include "common/CFiles.h"
#include "common/Globals.h"
#include "common/Text.h"
#include "common/modTools.h"
#include "host/UserInteraction.h"
#include "sepa/SepaRun.h"
#include "sepa/modDTA30.h"

namespace kmdta::modSepaLists {

namespace {

// The host requests of ReadLs, in the order of SepaRun::LsColumn; they always name the debit
// list.
constexpr const char* kLsColumnRequests[] = {
    "KMDTA_Lastschriften->Lastschriftart",
    "KMDTA_Lastschriften->Ausfuehrungsdatum",
    "KMDTA_Lastschriften->Lastschriftfolge",
    "KMDTA_Lastschriften->Unterschrift",
};

// Progress on screen: how often while records are added.
constexpr long kProgressEvery = 1000;

}  // namespace

void SepaRun::ShowProgress(long lEntriesDone) {
    host::UI().ProgressCount("Austauschdatei " + std::to_string(mlFilesCreated) + ": " +
                                 std::to_string(lEntriesDone) + " von " +
                                 std::to_string(mlLast + 1) + " Einträgen verarbeitet",
                             msXmlFile, lEntriesDone, mlLast + 1);
}

// The entries of this instrument in the list (or its backup), at most `maxRows` (-1: all).
long SepaRun::EntriesIn(const char* sTable, int maxRows) {
    host::TablePtr tbl = gDB->GetTables().Item(sTable);
    auto filter = InstrumentFilter(tbl->Name(), meZahlInst);
    return tbl->GetValues({}, maxRows, 16, filter.get()).Rows();
}

std::string SepaRun::Summary(const std::vector<std::string>& emptyFiles, long nRemaining) {
    const std::string sWord = InstrumentWord(meZahlInst);
    std::string s = "Es wurden " + std::to_string(mlFilesCreated) + " Austauschdateien erstellt.";
    if (mlEmptyFiles > 0) {
        s += kCrLf;
        s += "Die folgende(n) Datei(en) enthalten KEINE Daten:";
        for (const auto& sFile : emptyFiles) s += kCrLf + std::string("   ") + sFile;
        s += kCrLf;
    }
    if (nRemaining > 0) {
        s += kCrLf + std::to_string(nRemaining) + " " + sWord +
             " konnten wegen ungültiger Daten nicht erstellt werden.";
        s += kCrLf + std::string("Diese ") + sWord +
             " verbleiben im unteren Bereich zum Nacharbeiten!";
    }
    s +=
        std::string(kCrLf) + kCrLf + "Überprüfen Sie bitte alle Begleitzettel auf Vollständigkeit!";
    return s + ReportLists();
}

// The initiator's own account and creditor identifier, checked before any file: a wrong
// one would make the bank refuse every file. The BIC may be left empty (the library finds
// it from the IBAN) unless the account lies in a SEPA country outside the EEA; the creditor
// identifier belongs to direct debits only.
bool SepaRun::InitiatorDataValid() {
    struct Check {
        const char* sField;
        const std::string& sValue;
        std::string sProblem;
    };
    const Check checks[] = {
        {"IBAN (AbsenderIBAN)", msAbsenderIBAN, bankids::IbanProblem(msAbsenderIBAN)},
        {"BIC (AbsenderSWIFTBIC)", msAbsenderSWIFTBIC,
         bankids::AccountBicProblem(msAbsenderIBAN, msAbsenderSWIFTBIC)},
        {"Gläubiger-ID (AbsenderGlaeubigerID)", msAbsenderGlaeubigerID,
         IsDebit() ? bankids::CreditorIdProblem(msAbsenderGlaeubigerID) : std::string()},
    };
    for (const auto& c : checks) {
        if (c.sProblem.empty()) continue;
        Msg("Die eigenen Bankdaten sind ungültig: " + std::string(c.sField) + kCrLf + "\"" +
                c.sValue + "\": " + c.sProblem + kCrLf + kCrLf +
                "Bitte korrigieren Sie die Firmendaten. Es wurde keine Datei erstellt.",
            host::mb::Exclamation);
        return false;
    }
    return true;
}

// A run that ended before its last entry: the entries of the files committed so far leave
// the list, the user learns what was done up to then, and the caller gets the empty result
// of a failed run.
std::string SepaRun::Stopped(const std::vector<std::string>& emptyFiles) {
    DeleteTransmittedRecs(true);
    // The file that ended the run was not completed: its entries kept their dates.
    ForgetOpenFileMoves();
    try {
        if (mlFilesCreated > 0 || mlEmptyFiles > 0)
            Msg("Der Lauf wurde vorzeitig beendet." + std::string(kCrLf) + kCrLf +
                    Summary(emptyFiles, EntriesIn(kLs, -1)),
                host::mb::Exclamation);
    } catch (...) {
        ShowError("CreateFiles");
    }
    return {};
}

// Names the next file, starts the library and creates the file under its temporary name,
// and opens its unit's transaction. False, after a message, when any of that fails;
// nothing is open then.
bool SepaRun::StartFile(host::Date dtExecution, const std::string& sSequence,
                        std::int32_t lScheme) {
    assert(!mTransaction && mlFileHandle == 0);  // NO FILE
    ++mlFileOrdinal;
    const host::Date dtStart = host::Date::Now();
    const bool bB2B = lScheme == kSchemeB2B;
    msXmlFile = CreateXmlFilename(dtStart, dtExecution, sSequence, meZahlInst, bB2B, mbOnlyOneFile);
    if (msXmlFile.empty()) {
        Msg("Name der XML-Datei lässt sich nicht bilden!", host::mb::Exclamation);
        return false;
    }
    msHtmFile = CreateHtmFilename(dtStart, dtExecution, sSequence, meZahlInst, bB2B, mbOnlyOneFile);
    if (msHtmFile.empty()) {
        Msg("Name der HTM-Datei lässt sich nicht bilden!", host::mb::Exclamation);
        return false;
    }
    msSikFile = CreateSikFilename(msXmlFile);
    if (msSikFile.empty()) {
        Msg("Name der Sicherungs-Datei lässt sich nicht bilden!", host::mb::Exclamation);
        return false;
    }
    if (!InitSevDll()) return false;
    const std::string sTempXml = BeginFileUnit();
    if (!CreateXml(sTempXml)) {
        AbandonFileUnit();
        return false;
    }
    BeginFileTransaction();
    return true;
}

std::string SepaRun::CreateSepaFiles() {
    try {
        host::Tables& tables = gDB->GetTables();
        mtblLs = tables.Item(kLs);
        mtblLs->SetIndex("Ausgabe");
        mtblLs->GoTop(0);
        if (mtblLs->Eof()) {
            Msg("z.Zt. sind keine Daten für den Lastschrifteinzug vorgesehen!", 0);
            return {};
        }

        modTools::SetLogLevel();
        gFiles = std::make_unique<CFiles>();

        // The initiator's data are read and checked before the backup of the last run is
        // cleared: a run that cannot start keeps the way back to the last one.
        if (!GetInitiatorData()) {
            Msg("Daten des Zahlungsempfängers sind unvollständig!", host::mb::Exclamation);
            return {};
        }
        if (!InitiatorDataValid()) return {};
        DueDatePolicy policy = DueDatePolicy::Move;
        if (!GetDueDatePolicy(policy)) return {};
        ResetRunReport();

        mtblSik = tables.Item(kSik);
        mtblSik->GoTop(0);
        mtblArchiv = tables.Item(kArchiv);
        mtblArchiv->SetIndex("DupCheck");
        mtblArchiv->GoTop(0);

        GetConfirmationTables();

        // A failed read leaves no rows behind: the run never goes on with an earlier run's.
        long lRead = 0;
        if (!PlanEntries(policy, lRead)) return {};
        if (lRead == 0) {
            Msg("Die Liste enthält z.Zt. keine " + InstrumentWord(meZahlInst) +
                    ". Es wurde keine Datei erstellt.",
                host::mb::Information);
            return {};
        }
        mlLast = static_cast<long>(arLs.size()) - 1;

        mlCurrent = 0;
        return CreateFiles();
    } catch (...) {
        ShowError("CreateSepaFiles");
        return {};
    }
}

bool SepaRun::ReadLs(bool bFromBackup, const host::Table::RowVisitor& visit) {
    try {
        host::Tables& tables = gDB->GetTables();
        host::TablePtr tbl;
        if (bFromBackup) {
            tbl = tables.Item(kSik);
        } else {
            tbl = tables.Item(kLs);
            tbl->SetIndex("Ausgabe");
        }
        host::Parser& parser = gDB->GetParser();
        std::vector<host::RequestPtr> requests;
        requests.reserve(std::size(kLsColumnRequests));
        for (const char* sRequest : kLsColumnRequests)
            requests.push_back(parser.CreateRequest(sRequest));
        auto filter = InstrumentFilter(tbl->Name(), meZahlInst);
        tbl->ReadValues(requests, 16, filter.get(), visit);
        return true;
    } catch (...) {
        ShowError("ReadLs");
        return false;
    }
}

long SepaRun::ReadLsLast(bool bFromBackup) {
    try {
        return EntriesIn(bFromBackup ? kSik : kLs, 1) - 1;
    } catch (...) {
        ShowError("ReadLs");
        return kReadFailed;
    }
}

bool SepaRun::GetOnlyOneFileSetting() {
    try {
        CConfig config;
        return config.CBoolean(
            host::Variant(modTools::ReadDatabaseSetting("KMDTA_OnlyOneFile", "")));
    } catch (...) {
        ShowError("GetOnlyOneFileSetting");
        return false;
    }
}

// The run's walk through the entries. Its states, and what holds in each:
//
//   NO FILE    no library file and no transaction open; every file finished so far is
//              committed and under its final name, its entries marked "OK" (transmitted;
//              they leave the list at the end, or at the next start after an interruption).
//   FILE OPEN  a library file open under a temporary name, its unit's transaction open
//              (BeginFileUnit, BeginFileTransaction); entries marked in this state are
//              transmitted only when FinishFileUnit commits them.
//   BROKEN     FILE OPEN, but something on the unit's path failed (UnitBroken): the walk
//              abandons the file at once.
//
// Every way out of FILE OPEN goes through FinishFileUnit (the file is complete) or
// AbandonFileUnit (it is undone), so that a run never ends with a file half committed.
std::string SepaRun::CreateFiles() {
    bool bMore = true;
    bool bFirstFile = true;
    bool bFileHasData = false;
    std::string sPrevSequence;
    host::Date dtPrev{0.0};
    std::int32_t lPrevScheme = kSchemeCore;
    std::string sSequence;
    host::Date dtExecution{0.0};
    std::int32_t lScheme = kSchemeCore;
    std::vector<std::string> emptyFiles;
    long lEntriesDone = 0;
    CFiles files;

    try {
        mlFilesCreated = 0;
        mlEmptyFiles = 0;
        mlFileHandle = 0;
        mbOnlyOneFile = GetOnlyOneFileSetting();

        while (bMore) {
            if (mlCurrent <= mlLast) {
                const PlannedRow& row = arLs[static_cast<std::size_t>(mlCurrent)];
                dtExecution = host::Date{row.dtDue};
                sSequence = mSequences.Text(row.lSequence);
                lScheme = row.lScheme;
            } else {
                sSequence.clear();
                bMore = false;
            }

            if (!(dtExecution == dtPrev && text::EqualsIgnoreCase(sSequence, sPrevSequence) &&
                  lScheme == lPrevScheme)) {
                // A new group (due date, sequence type, scheme); the open file is finished
                // unless all groups share one file.
                if (!bFirstFile && !(mbOnlyOneFile && bMore)) {
                    const std::string sName = files.GetFileBaseName(msXmlFile) + ".xml";
                    switch (FinishFileUnit(bFileHasData)) {
                        case FileOutcome::Written:
                            ++mlFilesCreated;
                            break;
                        case FileOutcome::Empty:
                            ++mlEmptyFiles;
                            emptyFiles.push_back(sName);
                            break;
                        case FileOutcome::Failed:
                            return Stopped(emptyFiles);
                    }
                    ShowProgress(lEntriesDone);
                    host::UI().DoEvents();
                }
                if (!bMore) break;

                dtPrev = dtExecution;
                sPrevSequence = sSequence;
                lPrevScheme = lScheme;
                if (!mbOnlyOneFile || bFirstFile) {
                    bFirstFile = false;
                    bFileHasData = false;
                    if (!StartFile(dtExecution, sSequence, lScheme)) return Stopped(emptyFiles);
                }

                if (!AddNewGroup(dtExecution, sSequence, lScheme)) {
                    // The file is discarded unfinished, and with it what its entries had
                    // done: they stay in the list as they were before the file.
                    AbandonFileUnit();
                    if (!msGroupRefusal.empty())
                        Msg("Die Gruppe der " + InstrumentWord(meZahlInst) + " zum " +
                                dtExecution.Format("dd.MM.yyyy") +
                                " konnte nicht angelegt werden:" + kCrLf + msGroupRefusal + kCrLf +
                                kCrLf + "Es wurde keine Datei dafür erstellt.",
                            host::mb::Exclamation);
                    return Stopped(emptyFiles);
                }
            }

            if (bMore) {
                if (AddRec(mlCurrent)) bFileHasData = true;
                if (UnitBroken()) {
                    AbandonFileUnit();
                    Msg("Die Übertragung eines Eintrags konnte nicht gespeichert werden." +
                            std::string(kCrLf) + "Die Datei" + kCrLf + msXmlFile + kCrLf +
                            "wurde daher verworfen; ihre Einträge bleiben unverändert in der "
                            "Liste.",
                        host::mb::Critical);
                    return Stopped(emptyFiles);
                }
                if (++lEntriesDone % kProgressEvery == 0) ShowProgress(lEntriesDone);
            }
            ++mlCurrent;
        }

        mtblLs->GoTop(0);
        if (!DeleteTransmittedRecs(true)) return {};
        const long nRemaining = EntriesIn(kLs, -1);
        return Summary(emptyFiles, nRemaining);
    } catch (...) {
        ShowError("CreateFiles");
        // The file being written was not finished: its entries go back to how they were
        // before it, while those of the committed files leave the list.
        AbandonFileUnit();
        DeleteTransmittedRecs(true);
        return {};
    }
}

}  // namespace kmdta::modSepaLists

namespace kmdta::modSepaLists {

// The module's entry points: each makes the run object of its instrument and drops it after.

std::string CreateSepaFiles(std::int32_t& eZahlInst) {
    const auto instrument = host::debits::InstrumentOf(eZahlInst);
    if (!instrument) return {};
    SepaRun run(*instrument);
    return run.CreateSepaFiles();
}

bool RecoverSepaEntries(std::int32_t& eZahlInst) {
    const auto instrument = host::debits::InstrumentOf(eZahlInst);
    if (!instrument) return false;
    SepaRun run(*instrument);
    return run.RecoverSepaEntries();
}

bool RemoveTransmittedEntries() {
    // Which instrument does not matter here: every "OK" mark goes.
    SepaRun run(Instrument::DirectDebit);
    return run.RemoveTransmittedEntries();
}

}  // namespace kmdta::modSepaLists
