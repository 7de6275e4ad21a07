// The SEPA run driver: preconditions, reading the entries, the walk through groups and
// files, and the summary.
#include <memory>

#include "common/CConfig.h"
#include "common/CFiles.h"
#include "common/Globals.h"
#include "common/Text.h"
#include "common/modTools.h"
#include "host/UserInteraction.h"
#include "sepa/modDTA30.h"
#include "sepa/modSepaLists_Internal.h"

namespace kmdta::modSepaLists {

namespace {

// The host requests of the arLs columns 0 .. 5; they always name the debit list.
constexpr const char* kLsColumnRequests[kLsColumns] = {
    "KMDTA_Lastschriften->Lastschriftart",   "KMDTA_Lastschriften->Ausfuehrungsdatum",
    "KMDTA_Lastschriften->Lastschriftfolge", "KMDTA_Lastschriften->HerkunftsTabelle",
    "KMDTA_Lastschriften->MandatTabelle",    "KMDTA_Lastschriften->MandatOid",
};

// Progress on screen: how often while records are added.
constexpr long kProgressEvery = 1000;

void ShowProgress(long lEntriesDone) {
    host::UI().Progress("Austauschdatei " + std::to_string(mlFilesCreated) + ": " +
                        std::to_string(lEntriesDone) + " von " + std::to_string(mlLast + 1) +
                        " Einträgen verarbeitet");
}

// Removes from the list what the finished files transmitted; every end of a run does so,
// an early one too.
void RemoveTransmitted() {
    mtblLs->GoTop(0);
    DeleteTransmittedRecs();
}

// The entries of this instrument still in the list.
long RemainingEntries(std::int32_t eZahlInst) {
    auto filter = InstrumentFilter(mtblLs->Name(), eZahlInst);
    return mtblLs->GetValues({}, -1, 16, filter.get()).Rows();
}

std::string Summary(std::int32_t eZahlInst, const std::vector<std::string>& emptyFiles,
                    long nRemaining) {
    const std::string sWord = InstrumentWord(eZahlInst);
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
    return s;
}

}  // namespace

std::string CreateSepaFiles(std::int32_t& eZahlInst) {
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

        DeleteRecsInSIK(eZahlInst);

        mtblSik = tables.Item(kSik);
        mtblSik->GoTop(0);
        mtblArchiv = tables.Item(kArchiv);
        mtblArchiv->SetIndex("DupCheck");
        mtblArchiv->GoTop(0);

        if (!GetInitiatorData()) {
            Msg("Daten des Zahlungsempfängers sind unvollständig!", host::mb::Exclamation);
            return {};
        }

        GetConfirmationTables();

        bool bFromBackup = false;
        // A failed read leaves no rows behind: the run never goes on with an earlier run's.
        if (!ReadLs(eZahlInst, bFromBackup)) return {};
        mlLast = arLs.LastRow();
        if (mlLast < 0) return {};

        mlCurrent = 0;
        return CreateFiles(eZahlInst);
    } catch (...) {
        ShowError("CreateSepaFiles");
        return {};
    }
}

bool ReadLs(std::int32_t& eZahlInst, bool& bFromBackup) {
    arLs = host::ValueGrid();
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
        requests.reserve(kLsColumns);
        for (const char* sRequest : kLsColumnRequests)
            requests.push_back(parser.CreateRequest(sRequest));
        auto filter = InstrumentFilter(tbl->Name(), eZahlInst);
        arLs = tbl->GetValues(requests, -1, 16, filter.get());
        return true;
    } catch (...) {
        arLs = host::ValueGrid();
        ShowError("ReadLs");
        return false;
    }
}

long ReadLsLast(std::int32_t& eZahlInst, bool bFromBackup) {
    if (!ReadLs(eZahlInst, bFromBackup)) return kReadFailed;
    return arLs.LastRow();
}

bool GetOnlyOneFileSetting() {
    try {
        CConfig config;
        return config.CBoolean(
            host::Variant(modTools::ReadDatabaseSetting("KMDTA_OnlyOneFile", "")));
    } catch (...) {
        ShowError("GetOnlyOneFileSetting");
        return false;
    }
}

std::string CreateFiles(std::int32_t& eZahlInst) {
    bool bMore = true;
    bool bFirstFile = true;
    bool bFileHasData = false;
    std::string sPrevSequence;
    host::Date dtPrev{0.0};
    std::string sSequence;
    host::Date dtExecution{0.0};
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
                dtExecution = arLs.Get(colAusfuehrungsdatum, mlCurrent).ToDate();
                sSequence = arLs.Get(colLastschriftfolge, mlCurrent).ToText();
            } else {
                sSequence.clear();
                bMore = false;
            }

            if (!(dtExecution == dtPrev && text::EqualsIgnoreCase(sSequence, sPrevSequence))) {
                // A new group; the open file is finished unless all groups share one file.
                if (!bFirstFile && !(mbOnlyOneFile && bMore)) {
                    modDTA30::sevSEPA_FileEnd(mlFileHandle);
                    modDTA30::sevSEPA_CloseFile(mlFileHandle);
                    modDTA30::sevSEPA_ExportHTML(msHtmFile);
                    CloseSevDll();
                    CopyXmlToSik(msXmlFile, msSikFile);
                    CommitFileTransaction();
                    if (!bFileHasData) {
                        ++mlEmptyFiles;
                        emptyFiles.push_back(files.GetFileBaseName(msXmlFile) + ".xml");
                    }
                    ShowProgress(lEntriesDone);
                    host::UI().DoEvents();
                }
                if (!bMore) break;

                dtPrev = dtExecution;
                sPrevSequence = sSequence;
                if (!mbOnlyOneFile || bFirstFile) {
                    bFirstFile = false;
                    bFileHasData = false;
                    const host::Date dtStart = host::Date::Now();
                    msXmlFile = CreateXmlFilename(dtStart, dtExecution, sSequence, eZahlInst);
                    if (msXmlFile.empty()) {
                        Msg("Name der XML-Datei lässt sich nicht bilden!", host::mb::Exclamation);
                        RemoveTransmitted();
                        return {};
                    }
                    msHtmFile = CreateHtmFilename(dtStart, dtExecution, sSequence, eZahlInst);
                    if (msHtmFile.empty()) {
                        Msg("Name der HTM-Datei lässt sich nicht bilden!", host::mb::Exclamation);
                        RemoveTransmitted();
                        return {};
                    }
                    msSikFile = CreateSikFilename(msXmlFile);
                    if (msSikFile.empty()) {
                        Msg("Name der Sicherungs-Datei lässt sich nicht bilden!",
                            host::mb::Exclamation);
                        RemoveTransmitted();
                        return {};
                    }
                    if (!InitSevDll()) {
                        RemoveTransmitted();
                        return {};
                    }
                    if (!CreateXml()) {
                        CloseSevDll();
                        RemoveTransmitted();
                        return {};
                    }
                    ++mlFilesCreated;
                    BeginFileTransaction();
                }

                if (!AddNewGroup(dtExecution, sSequence, eZahlInst)) {
                    // The file is discarded unfinished, so what its entries had done is
                    // undone with it: they stay in the list as they were before the file.
                    RollbackFileTransaction();
                    modDTA30::sevSEPA_CloseFile(mlFileHandle);
                    CloseSevDll();
                    break;
                }
            }

            if (bMore) {
                if (AddRec(mlCurrent, eZahlInst)) bFileHasData = true;
                if (++lEntriesDone % kProgressEvery == 0) ShowProgress(lEntriesDone);
            }
            ++mlCurrent;
        }

        CommitFileTransaction();
        RemoveTransmitted();
        mtblLs->GoTop(0);
        const long nRemaining = RemainingEntries(eZahlInst);
        return Summary(eZahlInst, emptyFiles, nRemaining);
    } catch (...) {
        ShowError("CreateFiles");
        // The file being written was not finished: its entries go back to how they were
        // before it, while those of the finished files leave the list as after a normal end.
        try {
            RollbackFileTransaction();
            RemoveTransmitted();
        } catch (...) {
            ShowError("CreateFiles");
        }
        return {};
    }
}

}  // namespace kmdta::modSepaLists
