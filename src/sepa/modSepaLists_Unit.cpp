// One exchange file as a unit of work: its files are written under temporary names while
// its entries are marked "OK", backed up, archived and confirmed inside one database
// transaction; the transaction also records the renames, and only after its commit do the
// files get their final names (common/FileUnit.h states the invariant). A committed entry
// is transmitted: marked "OK", it leaves the list at the end of the run, or, when the run is
// interrupted, at the start of the next run or recovery (RemoveTransmittedEntries), and no
// run reads it again. A unit that fails before its commit leaves the list as it was,
// except for the refusal texts of refused entries, which are written again.
#include <sys/statvfs.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "common/CFiles.h"
#include "common/FileUnit.h"
#include "common/Globals.h"
#include "host/UserInteraction.h"
#include "sepa/SepaRun.h"
#include "sepa/modDTA30.h"

namespace kmdta::modSepaLists {

namespace {

// Why a file in `sFolder` could not be written, as far as the folder tells.
std::string WriteFailureReason(const std::string& sPath) {
    CFiles files;
    const std::string sFolder = files.GetFilePath(sPath);
    if (::access(sFolder.c_str(), W_OK) != 0)
        return "Der Ordner \"" + sFolder + "\" ist nicht beschreibbar (" + std::strerror(errno) +
               ").";
    struct statvfs fs {};
    if (::statvfs(sFolder.c_str(), &fs) == 0 && fs.f_bavail * fs.f_frsize < 1024 * 1024)
        return "Auf dem Datenträger des Ordners \"" + sFolder + "\" ist kein Platz mehr frei.";
    return "Die Datei konnte nicht vollständig geschrieben werden.";
}

std::string FileFailedText(const std::string& sWhat, const std::string& sPath,
                           const std::string& sReason) {
    return sWhat + kCrLf + sPath + kCrLf + sReason + kCrLf + kCrLf +
           "Die Einträge dieser Datei wurden nicht übertragen und bleiben unverändert in der "
           "Liste.";
}

}  // namespace

void SepaRun::WriteRefusalsAgain() {
    if (marRefused.empty()) return;
    try {
        host::Transaction transaction(*gDB);
        for (const auto& r : marRefused) {
            if (!mtblLs->FindOid(r.sOid, 0)) continue;
            MarkRefused(r.sReason);
        }
        transaction.Commit();
    } catch (...) {
        ShowError("WriteRefusalsAgain");
    }
    marRefused.clear();
}

void SepaRun::NoteRefusal(const std::string& sOid, const std::string& sReason) {
    marRefused.push_back({sOid, sReason});
}

std::string SepaRun::BeginFileUnit() {
    assert(!mTransaction);
    mUnit.Reset();
    marRefused.clear();
    BeginBackupUnit();
    msTempXml = mUnit.Add(msXmlFile);
    msTempHtm = mUnit.Add(msHtmFile);
    msTempSik = mUnit.Add(msSikFile);
    return msTempXml;
}

void SepaRun::BeginFileTransaction() {
    assert(!mTransaction);
    mTransaction.emplace(*gDB);
    // The unit's writes go in batches on a server; the commit then fails for one that did
    // not succeed, and the unit is undone as for any other failed write.
    gDB->BatchWrites();
    mlAheadEnd = 0;
}

void SepaRun::CommitFileTransaction() {
    // The guard is closed whether the commit succeeds or raises (and has undone it).
    mTransaction->Commit();
    mTransaction.reset();
}

void SepaRun::AbandonFileUnit() {
    // The library may still hold the file: closing an unfinished file discards it.
    try {
        if (mlFileHandle > 0) modDTA30::sevSEPA_CloseFile(mlFileHandle);
        CloseSevDll();
    } catch (...) {
        ShowError("AbandonFileUnit");
    }
    mlFileHandle = 0;
    mTransaction.reset();  // rolled back
    mUnit.Discard();
    BackupClearingUndone();
    WriteRefusalsAgain();
}

SepaRun::FileOutcome SepaRun::FinishFileUnit(bool bFileHasData) {
    assert(mTransaction && mlFileHandle > 0 && !UnitBroken());
    const std::int32_t lEnd = modDTA30::sevSEPA_FileEnd(mlFileHandle);
    modDTA30::sevSEPA_CloseFile(mlFileHandle);
    mlFileHandle = 0;

    if (!bFileHasData || lEnd == modDTA30::SEV_NO_TRANSACTIONS) {
        // Nothing accepted: no file a bank could be sent, and nothing transmitted. What the
        // unit wrote are refusal texts, which stay.
        CloseSevDll();
        mUnit.Discard();
        CommitFileTransaction();
        marRefused.clear();
        return FileOutcome::Empty;
    }

    std::string sFailed;
    std::string sPath;
    std::string sReason;
    // The note names the file that goes to the bank, not the temporary one written to.
    modDTA30::sevSEPA_SetProperty("NoteFileName",
                                  std::filesystem::path(msXmlFile).filename().string());
    if (lEnd == 0) PassNoteRows();
    if (lEnd != 0) {
        sFailed = "Die SEPA-Datei konnte nicht geschrieben werden:";
        sPath = msXmlFile;
    } else if (modDTA30::sevSEPA_ExportHTML(msTempHtm) != 0) {
        sFailed = "Der Begleitzettel konnte nicht geschrieben werden:";
        sPath = msHtmFile;
    } else if (!CopyXmlToSik(msTempXml, msTempSik)) {
        sFailed = "Die Sicherungskopie konnte nicht geschrieben werden:";
        sPath = msSikFile;
    }
    CloseSevDll();
    if (sFailed.empty() && !mUnit.Seal(sReason)) {
        sFailed = "Die Dateien konnten nicht auf den Datenträger geschrieben werden:";
        sPath = msXmlFile;
    }
    if (!sFailed.empty()) {
        if (sReason.empty()) sReason = WriteFailureReason(sPath);
        AbandonFileUnit();
        Msg(FileFailedText(sFailed, sPath, sReason), host::mb::Critical);
        return FileOutcome::Failed;
    }

    try {
        // The marks of this file's entries commit together with the renames: once the
        // transaction is committed, they are transmitted.
        RecordFileOfRun(msXmlFile);
        mUnit.Record(*gDB);
        // A failing commit has undone the transaction (host::Transaction::Commit).
        CommitFileTransaction();
    } catch (const std::exception& e) {
        sReason = e.what();
        AbandonFileUnit();
        Msg(FileFailedText("Die Übertragung der Einträge konnte nicht gespeichert werden:",
                           msXmlFile, sReason),
            host::mb::Critical);
        return FileOutcome::Failed;
    }
    marRefused.clear();

    if (!mUnit.Publish(*gDB, sReason)) {
        Msg("Die Dateien der Übertragung konnten nicht umbenannt werden:" + std::string(kCrLf) +
                msXmlFile + kCrLf + sReason + kCrLf + kCrLf +
                "Die Einträge sind übertragen; die Dateien erhalten ihre Namen beim nächsten "
                "Start eines Laufs.",
            host::mb::Critical);
        return FileOutcome::Failed;
    }
    return FileOutcome::Written;
}

}  // namespace kmdta::modSepaLists
