// Inkasso5: the debit list back from the backup table of the last DTAUS run; that run's
// exchange file is withdrawn from the folder a user uploads from.
#include "common/CFiles.h"
#include "common/Globals.h"
#include "common/Withdraw.h"
#include "debitlist/DebitRecord.h"
#include "dtaus/CInkasso.h"
#include "dtaus/CInkasso_Internal.h"
#include "host/Transaction.h"
#include "host/UserInteraction.h"

namespace kmdta {
namespace {

constexpr const char* kListNotEmpty =
    "Es sind bereits neue Datensätze für den Lastschrifteneinzug vorgesehen\r\n"
    "Die Wiederherstellung der letzten Lastschriften aus der Sicherung\r\n"
    "wird daher nicht durchgeführt.";
constexpr const char* kBackupEmpty =
    "Die Lastschriften-Sicherung ist noch leer.\r\n"
    "Eine Wiederherstellung aus der Sicherung ist daher nicht möglich.";
constexpr const char* kQuestion =
    "Möchten Sie die letzten Lastschriftdaten aus der Sicherung wiederherstellen?";
constexpr const char* kQuestionTitle = "Wiederherstellen der Daten";
constexpr const char* kDone =
    "Die Lastschriften des letzten DTAUS-Laufs stehen wieder in der Liste.";

}  // namespace

bool CInkasso::Inkasso5() {
    using namespace host;
    try {
        mtblLs = gDB->GetTables().Item(dtaus::kTblLs);
        TablePtr tblSik = gDB->GetTables().Item(dtaus::kTblSik);

        if (mtblLs->RecordCount() > 0) {
            UI().MsgBox(kListNotEmpty, mb::Exclamation, gAddonName);
            return false;
        }
        if (tblSik->RecordCount() == 0) {
            UI().MsgBox(kBackupEmpty, mb::Exclamation, gAddonName);
            return false;
        }
        if (UI().MsgBox(kQuestion, mb::Exclamation | mb::YesNo, kQuestionTitle) == answer::No)
            return false;

        // The exchange file of the restored run leaves the folder a user uploads from first
        // (each run deletes and rewrites it, so a file there is the last run's); it goes back
        // when the restore fails.
        CFiles files;
        const std::string sDbFolder = files.GetFilePath(gDB->DatabaseFileName()) + "/";
        const std::string sExchange = sDbFolder + dtaus::kEUROFile;
        std::string sNewName = gDB->ReadJournal(dtaus::kJournalLastRunFile);
        if (sNewName.empty()) sNewName = files.GetFileBaseName(sExchange) + ".TXT";
        WithdrawnFiles withdrawn;
        std::string sError;
        if (!withdrawn.Withdraw(files.GetFilePath(sExchange), sDbFolder + dtaus::kWithdrawnFolder,
                                {{files.GetFileBaseName(sExchange) + ".TXT", sNewName}}, sError)) {
            UI().MsgBox("Die Austauschdatei des letzten Laufs kann nicht zurückgezogen werden:" +
                            std::string(dtaus::kCRLF) + sError + dtaus::kCRLF + dtaus::kCRLF +
                            "Die Einträge wurden nicht wiederhergestellt.",
                        mb::Exclamation, gAddonName);
            return false;
        }

        mtblLs->SetIndex("");
        // The whole backup comes back or, after a failure or an interruption, none of it:
        // a list half restored would refuse the next restore.
        try {
            host::Transaction transaction(*gDB);
            tblSik->GoTop(0);
            auto& from = tblSik->GetFields();
            while (!tblSik->Eof()) {
                mtblLs->SetRecord(mtblLs->DefaultRecord(0));
                auto& to = mtblLs->GetFields();
                // A restored entry takes every field of its backup row, the account fields
                // too.
                for (const auto& name : debitlist::AllDebitFields())
                    to.Item(name).SetValue(from.Item(name).Value());
                mtblLs->Insert(0);
                tblSik->Skip(1, KALDB_NAV_NOEVENTS);
            }
            transaction.Commit();
        } catch (...) {
            withdrawn.PutBack();
            throw;
        }
        std::string sDone = kDone;
        if (const std::string sFiles = withdrawn.Report(); !sFiles.empty())
            sDone += std::string(dtaus::kCRLF) + dtaus::kCRLF + sFiles;
        UI().MsgBox(sDone, mb::Information, gAddonName);
        return true;
    } catch (const std::exception& e) {
        dtaus::ShowError("CInkasso.Inkasso5", e);
        return false;
    }
}

}  // namespace kmdta
