// Backup and archive of accepted entries, the backup copy of each exchange file, and the
// removal of transmitted entries from the list.
#include <unordered_set>

#include "common/CFiles.h"
#include "common/Globals.h"
#include "debitlist/DebitRecord.h"
#include "host/CreditorIds.h"
#include "host/Transaction.h"
#include "host/TransmittedMark.h"
#include "host/UserInteraction.h"
#include "sepa/SepaRun.h"

namespace kmdta::modSepaLists {

bool DeleteRecsInSIK(Instrument eZahlInst) {
    try {
        host::TablePtr tblSik = gDB->GetTables().Item(kSik);
        tblSik->GoTop(host::KALDB_NAV_NOEVENTS);
        if (tblSik->Eof()) return true;
        tblSik->DeleteRecords(*InstrumentFilter(kSik, eZahlInst), 0);
        tblSik->GoTop(0);
        return true;
    } catch (...) {
        ShowError("DeleteRecsInSIK");
        return false;
    }
}

host::Table::FieldValues& SepaRun::EndToEndIdValue(const std::string& sEndToEndId) {
    mEndToEndIdValue.front().second = host::Variant(sEndToEndId);
    return mEndToEndIdValue;
}

std::string LastRunFilesKey(Instrument eZahlInst) {
    return std::string(kJournalLastRunFiles) + ZahlInstKz(eZahlInst);
}

void SepaRun::BeginBackupUnit() { mbClearedInOpenUnit = false; }

void SepaRun::BackupClearingUndone() {
    if (!mbClearedInOpenUnit) return;
    mbClearedInOpenUnit = false;
    mbBackupCleared = false;
}

void SepaRun::RecordFileOfRun(const std::string& sXmlFile) {
    CFiles files;
    const std::string sKey = LastRunFilesKey(meZahlInst);
    gDB->WriteJournal(sKey, gDB->ReadJournal(sKey) + files.GetFileBaseName(sXmlFile) + ".xml\n");
    // The creditor identifier of the file, for the next collection: a mandate whose last debit
    // went out under another one carries the change.
    if (IsDebit()) {
        const std::string sIds = gDB->ReadJournal(host::kCreditorIdsJournal);
        const std::string sNew = host::WithCreditorId(
            sIds, host::Date::Today().Format("yyyy-MM-dd"), msAbsenderGlaeubigerID);
        if (sNew != sIds) gDB->WriteJournal(host::kCreditorIdsJournal, sNew);
    }
}

std::vector<std::string> FilesOfLastRun(Instrument eZahlInst) {
    std::vector<std::string> names;
    const std::string sText = gDB->ReadJournal(LastRunFilesKey(eZahlInst));
    size_t start = 0;
    while (start < sText.size()) {
        size_t end = sText.find('\n', start);
        if (end == std::string::npos) end = sText.size();
        if (end > start) names.push_back(sText.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

void SepaRun::LastschriftInSicherung(const Entry& entry) {
    // The backup of the last run of this instrument is replaced only by a run that
    // transmits something: it is cleared in the unit of the first entry accepted, so the
    // clearing commits with that unit or is undone with it.
    if (!mbBackupCleared) {
        if (!DeleteRecsInSIK(meZahlInst)) {
            BreakUnit();
            return;
        }
        try {
            gDB->WriteJournal(LastRunFilesKey(meZahlInst), "");
        } catch (...) {
            ShowError("LastschriftInSicherung");
            BreakUnit();
            return;
        }
        mbBackupCleared = true;
        mbClearedInOpenUnit = true;
    }
    std::string sStep;
    try {
        // The new row is the list record as written, the fields of SepaBackupFields() copied.
        sStep = ".Insert";
        mtblSik->InsertCopy(*mtblLs, debitlist::SepaBackupFields(),
                            EndToEndIdValue(entry.sEndToEndId));
        sStep = ".GoTop";
        mtblSik->GoTop(0);
    } catch (const host::AutomationError& e) {
        if (e.number() == host::err::RecordGone) {
            Msg("Die Lastschrift für '" + entry.sZahler +
                    "' konnte nicht in die Lastschriftensicherung geschrieben werden!" + kCrLf +
                    "Möglicherweise wurde der Datensatz zuvor gelöscht." + kCrLf +
                    "Zusatzinfo: " + sStep,
                host::mb::Exclamation);
        } else {
            UnitStepFailed("LastschriftInSicherung");
        }
    } catch (...) {
        UnitStepFailed("LastschriftInSicherung");
    }
}

void SepaRun::LastschriftInsArchiv(const Entry& entry) {
    try {
        mtblArchiv->SetIndex("DupCheck");
        if (mtblArchiv->Seek(host::Variant(entry.sDupCheck))) return;
        mtblArchiv->InsertCopy(*mtblLs, debitlist::SepaArchiveFields(),
                               EndToEndIdValue(entry.sEndToEndId));
        mtblArchiv->GoTop(0);
    } catch (...) {
        UnitStepFailed("LastschriftInsArchiv");
    }
}

bool CopyXmlToSik(const std::string& sSource, const std::string& sDestination) {
    try {
        CFiles files;
        files.SaveCopyOfFile(sSource, sDestination);
        return true;
    } catch (...) {
        ShowError("CopyXmlToSik");
        return false;
    }
}

namespace {

constexpr const char* kForeignMark =
    "BLZ \"OK\" nicht von einem Zahlungslauf: Eintrag nicht übertragen";

// The object ids of the entries marked "OK" that no run has archived: an entry is
// transmitted when the archive holds it (the same duplicate-check key), as the run's unit of
// work commits the mark and the archive row together. The list is read for its marks first;
// the keys and the archive only when there are any, which at the start of a run is rare.
std::vector<std::string> ForeignMarks(bool& bAnyMarked) {
    auto& parser = gDB->GetParser();
    const auto read = [&](const char* table, const char* field, host::Request* filter) {
        return gDB->GetTables().Item(table)->GetValues(
            {parser.CreateRequest(std::string(table) + "->" + field)}, -1, 0, filter);
    };
    std::unordered_set<std::string> marked;
    {
        // Most entries have no BLZ at all: only the others are looked at.
        const auto filled = parser.CreateRequest(std::string(kLs) + "->BLZ <> \"\"");
        const host::ValueGrid listed = read(kLs, "BLZ", filled.get());
        for (int r = 0; r < listed.Rows(); ++r)
            if (host::IsTransmittedMark(listed.Get(0, r).ToText())) marked.insert(listed.Oid(r));
    }
    bAnyMarked = !marked.empty();
    if (marked.empty()) return {};
    std::unordered_set<std::string> archived;
    const host::ValueGrid archive = read(kArchiv, "DupCheck", nullptr);
    for (int r = 0; r < archive.Rows(); ++r) archived.insert(archive.Get(0, r).ToText());
    std::vector<std::string> foreign;
    const host::ValueGrid keys = read(kLs, "DupCheck", nullptr);
    for (int r = 0; r < keys.Rows(); ++r)
        if (marked.count(keys.Oid(r)) && !archived.count(keys.Get(0, r).ToText()))
            foreign.push_back(keys.Oid(r));
    return foreign;
}

}  // namespace

// Removes the entries a run has transmitted. An entry that carries the mark "OK" without
// having been archived got it from elsewhere (an import, an edit): it stays, without the
// mark and with the reason in BANK, and the user is told.
bool SepaRun::DeleteTransmittedRecs(bool bAfterThisRun) {
    std::vector<std::string> foreign;
    try {
        host::Transaction transaction(*gDB);
        // At the end of a run the marks are the run's own: every other way into the list
        // refuses the mark (imports, the list view, the window, the collection step), and
        // what older data carried was sorted out when the run started.
        bool bAnyMarked = true;
        if (!bAfterThisRun) foreign = ForeignMarks(bAnyMarked);
        if (!bAnyMarked) {
            transaction.Commit();
            return true;
        }
        for (const auto& sOid : foreign) {
            if (!mtblLs->FindOid(sOid, 0)) continue;
            mtblLs->ReadRecord();
            host::Fields& fields = mtblLs->GetFields();
            fields.Item("BLZ").SetValue(host::Variant(""));
            fields.Item("BANK").SetValue(host::Variant(kForeignMark));
            mtblLs->Write(host::KALDB_NAV_NOEVENTS);
        }
        auto prq = gDB->GetParser().CreateRequest(std::string(kLs) + "->BLZ = \"OK\"");
        mtblLs->DeleteRecords(*prq, host::KALDB_NAV_768);
        transaction.Commit();
    } catch (...) {
        ShowError("DeleteTransmittedRecs");
        return false;
    }
    if (!foreign.empty())
        Msg(std::to_string(foreign.size()) +
                " Einträge der Lastschriftliste trugen in der BLZ die Markierung \"OK\", ohne "
                "von einem Zahlungslauf übertragen worden zu sein. Sie wurden nicht gelöscht: "
                "die Markierung ist entfernt, der Grund steht im Feld BANK. Prüfen Sie diese "
                "Einträge vor dem nächsten Lauf.",
            host::mb::Exclamation);
    return true;
}

bool SepaRun::RemoveTransmittedEntries() {
    try {
        mtblLs = gDB->GetTables().Item(kLs);
    } catch (...) {
        ShowError("RemoveTransmittedEntries");
        return false;
    }
    return DeleteTransmittedRecs();
}

}  // namespace kmdta::modSepaLists
