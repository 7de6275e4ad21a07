// Inkasso2: preconditions, file names, counting by currency; then the writer.
#include "common/CFiles.h"
#include "common/Globals.h"
#include "common/OwnFiles.h"
#include "common/modTools.h"
#include "dtaus/Amount.h"
#include "dtaus/CInkasso.h"
#include "dtaus/CInkasso_Internal.h"
#include "dtaus/DtausEntryCheck.h"
#include "host/UserInteraction.h"

namespace kmdta {
namespace {

constexpr const char* kNoData =
    "Die Datenaustauschliste kann nicht erzeugt werden, da keine Daten vorliegen";
constexpr const char* kIncompleteBaseData = "Bitte vervollständigen Sie noch die BasisDaten ";

std::string BadAmountText(long lEntry, const std::string& sZahler, const std::string& sBetrag) {
    return "Der Betrag \"" + sBetrag + "\" der Lastschrift Nr. " + std::to_string(lEntry) +
           " für '" + sZahler + "' ist kein eindeutiger Euro-Betrag mit zwei Nachkommastellen." +
           dtaus::kCRLF + "Bitte korrigieren Sie den Betrag. Die Datenaustauschdatei wurde " +
           "nicht erstellt.";
}

// "ddMMyy_hhmmss" of the moment (24-hour clock).
std::string BackupStamp(const host::Date& now) {
    return dtaus::DDMMYY(now) + "_" + now.Format("HHmmss");
}

// The backup copy's name without its "EURO": a copy of an earlier run of the same second
// (or anything else under that name) is never written over; the name then gets " (2)",
// " (3)" ... after the time stamp.
std::string FreeBackupName(const std::string& sStem) {
    for (long n = 1;; ++n) {
        std::string sName = (n == 1 ? sStem : sStem + " (" + std::to_string(n) + ")") + ".TXT";
        if (ownfiles::NameTaken(sName + "EURO").empty()) return sName;
    }
}

}  // namespace

void CInkasso::Inkasso2() {
    using namespace host;
    mbCompleted = false;
    try {
        mExcel.reset();

        mtblLs = gDB->GetTables().Item(dtaus::kTblLs);
        mtblArchiv = gDB->GetTables().Item(dtaus::kTblArchiv);
        mtblArchiv->SetIndex("DupCheck");

        if (mtblLs->RecordCount() == 0) {
            UI().MsgBox(kNoData, mb::Exclamation, gAddonName);
            return;
        }

        mlLastField = mtblLs->GetFields().Count() - 1;
        GetConfirmationTables();

        mAuftraggeber.sBLZ = modTools::ReadPersistVarSetting("KMDTA_BLZ", "");
        mAuftraggeber.sKontobezeichnung =
            modTools::ReadPersistVarSetting("KMDTA_Kontobezeichnung", "");
        mAuftraggeber.sKontoNr = modTools::ReadPersistVarSetting("KMDTA_KontoNr", "");
        if (mAuftraggeber.sBLZ.empty() || mAuftraggeber.sKontobezeichnung.empty() ||
            mAuftraggeber.sKontoNr.empty()) {
            UI().MsgBox(kIncompleteBaseData, mb::Exclamation, gAddonName);
            return;
        }

        if (!dtaus::CheckEntriesForDtaus(*mtblLs)) return;  // before anything is written

        CFiles files;
        msDbFolder = files.AddBackslash(files.GetFilePath(gDB->DatabaseFileName()), "/");
        msDMFile = msDbFolder + dtaus::kDMFile;
        msEUROFile = msDbFolder + dtaus::kEUROFile;
        msBackupFile = FreeBackupName(msDbFolder + dtaus::kBackupPrefix + BackupStamp(Date::Now()));

        // Counted (and every Euro amount checked) before the old files go, so that a run
        // stopped for an amount leaves everything as it was.
        if (!CountEntries()) return;

        if (files.FileExists(msDMFile)) files.DeleteFile(msDMFile);
        if (files.FileExists(msEUROFile)) files.DeleteFile(msEUROFile);

        Euroverarbeitung();
    } catch (const std::exception& e) {
        dtaus::ShowError("CInkasso.Inkasso2", e);
    }
}

bool CInkasso::CountEntries() {
    using namespace host;
    mlEuroCount = 0;
    mlDMCount = 0;
    auto& fields = mtblLs->GetFields();
    long lEntry = 0;
    for (mtblLs->GoTop(0); !mtblLs->Eof(); mtblLs->Skip(1, KALDB_NAV_NOEVENTS)) {
        ++lEntry;
        // The check before the run refused every other currency.
        if (!dtaus::IsEuro(fields.Item("WAEHRUNG").Value().ToText())) {
            ++mlDMCount;
            continue;
        }
        ++mlEuroCount;
        const Variant vBetrag = fields.Item("BETRAG").Value();
        if (!dtaus::AmountInCents(vBetrag)) {
            UI().MsgBox(
                BadAmountText(lEntry, fields.Item("ZAHLER").Value().ToText(), vBetrag.ToText()),
                mb::Exclamation, gAddonName);
            return false;
        }
    }
    return true;
}

}  // namespace kmdta
