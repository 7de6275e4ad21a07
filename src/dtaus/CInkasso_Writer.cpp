// The DTAUS file writer: exchange file and backup copy, archive, confirmations, backup
// table and list, printouts, closing message.
#include "common/CFiles.h"
#include "common/FileUnit.h"
#include "common/Globals.h"
#include "debitlist/DebitRecord.h"
#include "dtaus/Amount.h"
#include "dtaus/CInkasso.h"
#include "dtaus/CInkasso_Internal.h"
#include "dtaus/DtausEntryCheck.h"
#include "dtaus/DtausFile.h"
#include "dtaus/Nachlauf.h"
#include "host/Transaction.h"
#include "host/UserInteraction.h"

namespace kmdta {
namespace {

constexpr std::int32_t kDeviceIO = 57;

constexpr const char* kWriterProcedure =
    "CInkasso.Euroverarbeitung, Fehler beim Erstellen der Austauschdatei!";

constexpr const char* kWriterAdvice =
    "Eine mögliche Fehlerursache wurde im Rahmen dieser Fehlererkennung behoben.\r\n"
    " Bitte versuchen Sie es noch einmal. Sollte die Lastschriftdatei bereits gelöscht sein,\r\n"
    " können Sie diese mit der Schaltfläche >Sicherung wiederherstellen< erneut laden.";

constexpr const char* kDoneNoDM =
    "Die benötigten Unterlagen wurden gedruckt.\r\n\r\n"
    "Bitte nochmals alles kontrollieren. Bei Fehlern können über die \r\n"
    "Schaltfläche \"Sicherung wiederherstellen\" die Daten\r\n"
    "zurückgeholt und Korrekturen vorgenommen werden.";

}  // namespace

// The exchange file, its backup copy and the database changes of the run (archive,
// confirmations, the list moved into the backup table) form one unit of work
// (common/FileUnit.h): the files are written under temporary names, the changes in one
// transaction that also records the renames, and the files get their final names only
// after its commit. The printouts follow the commit.
void CInkasso::Euroverarbeitung() {
    using namespace host;
    miChoice = dtaus::AskPostRunChoice(msEUROFile);
    if (miChoice == dtaus::choice::Cancelled) return;

    std::unique_ptr<dtaus::DtausFile> fEuro, fSik;
    FileUnit unit;
    CFiles files;
    std::optional<host::Transaction> transaction;
    try {
        fEuro = std::make_unique<dtaus::DtausFile>(unit.Add(msEUROFile));
        fSik = std::make_unique<dtaus::DtausFile>(unit.Add(msBackupFile + "EURO"));

        transaction.emplace(*gDB);

        const std::string sA = dtaus::ARecord(mAuftraggeber, Date::Now());
        fEuro->Put(sA);
        fSik->Put(sA);

        WriteEntries(*fEuro, *fSik);

        const std::string sE = dtaus::ERecord(static_cast<std::uint64_t>(mlCCount), mlKontoSumme,
                                              mlBLZSumme, mcBetragSumme);
        fEuro->Put(sE);
        fSik->Put(sE);
        fEuro->Close();
        fSik->Close();

        // Every entry of the list went into the file (the check before the run refused any
        // other): all of them leave the list with this commit, and the backup is replaced.
        RefreshBackupAndEmptyList();
        gDB->WriteJournal(dtaus::kJournalLastRunFile, files.GetFileBaseName(msBackupFile) + ".TXT");

        std::string sReason;
        if (!unit.Seal(sReason))
            throw AutomationError(kDeviceIO, "CInkasso.Euroverarbeitung",
                                  "Die Austauschdatei kann nicht gespeichert werden: " + sReason);
        unit.Record(*gDB);
        transaction->Commit();  // a failing commit has undone the transaction
        if (!unit.Publish(*gDB, sReason))
            throw AutomationError(kDeviceIO, "CInkasso.Euroverarbeitung",
                                  "Die Austauschdatei kann nicht umbenannt werden: " + sReason +
                                      " Sie erhält ihren Namen beim nächsten Start eines Laufs.");
    } catch (const std::exception& e) {
        transaction.reset();  // rolled back unless committed
        fEuro.reset();
        fSik.reset();
        unit.Discard();
        dtaus::ShowError(kWriterProcedure, e);
        UI().MsgBox(kWriterAdvice, mb::OKOnly, "");
        return;
    }

    // The file is out; a printout that fails is reported as before, with the way back
    // through the backup.
    try {
        PrintLists();
        UI().MsgBox(kDoneNoDM, mb::Information, gAddonName);
        mbCompleted = true;
    } catch (const std::exception& e) {
        dtaus::ShowError(kWriterProcedure, e);
        UI().MsgBox(kWriterAdvice, mb::OKOnly, "");
    }
}

void CInkasso::WriteEntries(dtaus::DtausFile& fEuro, dtaus::DtausFile& fSik) {
    using namespace host;
    marListRows.clear();
    marListRows.reserve(static_cast<size_t>(mlEuroCount));
    mlCCount = 0;
    mcBetragSumme = 0;
    mlBLZSumme = 0;
    mlKontoSumme = 0;

    auto& fields = mtblLs->GetFields();
    for (mtblLs->GoTop(0); !mtblLs->Eof(); mtblLs->Skip(1, KALDB_NAV_NOEVENTS)) {
        if (!dtaus::IsEuro(fields.Item("WAEHRUNG").Value().ToText())) continue;

        const Variant vBetrag = fields.Item("BETRAG").Value();
        ListRow row{fields.Item("BLZ").Value().ToText(),
                    fields.Item("ZAHLER").Value().ToText(),
                    fields.Item("KTO_NR").Value().ToText(),
                    "EUR",
                    vBetrag.ToText(),
                    fields.Item("ERSTZEILE").Value().ToText(),
                    fields.Item("Zweitzeile").Value().ToText()};
        // Every amount was checked before the run began; an entry changed since then
        // stops the writer rather than going into the file with a wrong amount.
        const auto cents = dtaus::AmountInCents(vBetrag);
        if (!cents)
            throw AutomationError(err::TypeMismatch, "CInkasso.Euroverarbeitung",
                                  "Der Betrag \"" + row.sBetrag + "\" für '" + row.sZahler +
                                      "' ist kein eindeutiger Euro-Betrag.");

        const dtaus::CEntry entry{row.sBLZ, row.sKtoNr,     row.sZahler,
                                  *cents,   row.sErstzeile, row.sZweitzeile};
        const auto blocks = dtaus::CRecord(mAuftraggeber, entry);
        fEuro.Put(blocks[0]);
        fSik.Put(blocks[0]);
        mcBetragSumme += static_cast<std::uint64_t>(*cents);
        fEuro.Put(blocks[1]);
        fSik.Put(blocks[1]);
        mlBLZSumme += dtaus::LeadingNumber(row.sBLZ);
        mlKontoSumme += dtaus::LeadingNumber(row.sKtoNr);

        marListRows.push_back(std::move(row));
        ++mlCCount;

        ArchiveEntry();
        ConfirmEntry();
    }
}

void CInkasso::ArchiveEntry() {
    auto& from = mtblLs->GetFields();
    if (mtblArchiv->Seek(from.Item("DupCheck").Value())) return;
    mtblArchiv->InsertCopy(*mtblLs, debitlist::DtausArchiveFields(), {});
    mtblArchiv->GoTop(0);
}

void CInkasso::ConfirmEntry() {
    auto& fields = mtblLs->GetFields();
    const std::string sTable = fields.Item("HerkunftsTabelle").Value().ToText();
    for (const auto& c : marConfirmations) {
        if (c.sTable != sTable) continue;
        const std::string sOid = fields.Item("DupCheck").Value().ToText().substr(0, 38);
        host::TablePtr tblAny = gDB->GetTables().Item(c.sTable);
        if (tblAny->FindOid(sOid, 0)) {
            // A confirmation that cannot be evaluated or written is left out.
            try {
                auto prq = gDB->GetParser().CreateRequest(c.sPrq, 0);
                tblAny->GetFields().Item(c.sField).SetValue(prq->Evaluate(0));
                tblAny->Write(0);
            } catch (const std::exception&) {
            }
        }
        break;
    }
}

void CInkasso::RefreshBackupAndEmptyList() {
    using namespace host;
    TablePtr tblSik = gDB->GetTables().Item(dtaus::kTblSik);
    while (tblSik->RecordCount() > 0) {
        tblSik->GoTop(0);
        tblSik->Delete(1);
    }

    // Every field the backup table can store, matched by name.
    auto& from = mtblLs->GetFields();
    auto& to = tblSik->GetFields();
    std::vector<std::string> names;
    for (int i = 0; i <= mlLastField; ++i) {
        std::string name = from.Item(i).Name();
        if (to.Exists(name)) names.push_back(std::move(name));
    }
    for (mtblLs->GoTop(0); !mtblLs->Eof(); mtblLs->Skip(1, KALDB_NAV_NOEVENTS)) {
        tblSik->SetRecord(tblSik->DefaultRecord(0));
        for (const auto& name : names) to.Item(name).SetValue(from.Item(name).Value());
        tblSik->Insert(0);
    }

    while (mtblLs->RecordCount() > 0) {
        mtblLs->GoTop(0);
        mtblLs->Delete(1);
    }
}

}  // namespace kmdta
