// Puts the entries of the last SEPA run of one instrument back from the backup into the list,
// and withdraws that run's exchange files from the folder a user uploads from.
#include "common/Globals.h"
#include "common/Text.h"
#include "common/Withdraw.h"
#include "debitlist/DebitRecord.h"
#include "host/Transaction.h"
#include "host/UserInteraction.h"
#include "sepa/SepaRun.h"

namespace kmdta::modSepaLists {

namespace {

struct RecoverTexts {
    const char* sListNotEmpty;
    const char* sBackupEmpty;
    const char* sQuestion;
    const char* sDone;
};

const RecoverTexts kRecoverTexts[] = {
    {"Es sind bereits neue Datensätze für den Lastschrifteneinzug vorgesehen\r\n"
     "Die Wiederherstellung der letzten Lastschriften aus der Sicherung\r\n"
     "wird daher nicht durchgeführt.",
     "Die Lastschriften-Sicherung ist noch leer.\r\n"
     "Eine Wiederherstellung aus der Sicherung ist daher nicht möglich.",
     "Möchten Sie die letzten Lastschriftdaten aus der Sicherung wiederherstellen?",
     "Die Lastschriften des letzten Laufs stehen wieder in der Liste."},
    {"Es sind bereits neue Datensätze für die Überweisung vorgesehen\r\n"
     "Die Wiederherstellung der letzten Überweisungen aus der Sicherung\r\n"
     "wird daher nicht durchgeführt.",
     "Die Überweisungen-Sicherung ist noch leer.\r\n"
     "Eine Wiederherstellung aus der Sicherung ist daher nicht möglich.",
     "Möchten Sie die letzten Überweisungsdaten aus der Sicherung wiederherstellen?",
     "Die Überweisungen des letzten Laufs stehen wieder in der Liste."},
};

}  // namespace

bool SepaRun::RecoverSepaEntries() {
    try {
        host::Tables& tables = gDB->GetTables();
        mtblSik = tables.Item(kSik);
        mtblLs = tables.Item(kLs);

        const std::string sKz = ZahlInstKz(meZahlInst);
        const RecoverTexts& texts = kRecoverTexts[IsDebit() ? 0 : 1];

        const long lInList = ReadLsLast(false);
        if (lInList == kReadFailed) return false;
        if (lInList > -1) {
            Msg(texts.sListNotEmpty, host::mb::Exclamation);
            return false;
        }
        const long lInBackup = ReadLsLast(true);
        if (lInBackup == kReadFailed) return false;
        if (lInBackup == -1) {
            Msg(texts.sBackupEmpty, host::mb::Exclamation);
            return false;
        }
        if (host::UI().MsgBox(texts.sQuestion, host::mb::Exclamation | host::mb::YesNo,
                              "Wiederherstellen der Daten") == host::answer::No)
            return false;

        // The exchange files of the restored run leave the folder a user uploads from
        // first: restored entries must never be sent again beside a file that still holds
        // them. Should the restore fail, they go back.
        WithdrawnFiles withdrawn;
        std::vector<WithdrawnFiles::File> runFiles;
        for (const auto& sName : FilesOfLastRun(meZahlInst)) runFiles.push_back({sName, ""});
        std::string sError;
        const std::string sBase = BaseFolder() + "/";
        if (!withdrawn.Withdraw(sBase + host::debits::kSepaExchangeFolder,
                                sBase + host::debits::kSepaWithdrawnFolder, runFiles, sError)) {
            Msg("Die Austauschdateien des letzten Laufs können nicht zurückgezogen werden:" +
                    std::string(kCrLf) + sError + kCrLf + kCrLf +
                    "Die Einträge wurden nicht wiederhergestellt.",
                host::mb::Exclamation);
            return false;
        }

        mtblSik->SetIndex("");
        mtblSik->GoTop(0);
        // One transaction for the whole restore: all entries come back or none.
        try {
            host::Transaction transaction(*gDB);
            host::Fields& sikFields = mtblSik->GetFields();
            while (!mtblSik->Eof()) {
                if (text::EqualsIgnoreCase(sikFields.Item("ZahlungsinstrumenteKz").Value().ToText(),
                                           sKz))
                    mtblLs->InsertCopy(*mtblSik, debitlist::SepaBackupFields(), {});
                mtblSik->Skip(1, host::KALDB_NAV_NOEVENTS);
            }
            transaction.Commit();
        } catch (...) {
            withdrawn.PutBack();
            throw;
        }
        std::string sDone = texts.sDone;
        if (const std::string sFiles = withdrawn.Report(); !sFiles.empty())
            sDone += std::string(kCrLf) + kCrLf + sFiles;
        Msg(sDone, host::mb::Information);
        return true;
    } catch (...) {
        ShowError("RecoverSepaEntries");
        return false;
    }
}

}  // namespace kmdta::modSepaLists
