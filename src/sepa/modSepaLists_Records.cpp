// The initiator's data, one group per execution date and sequence type, and one record per
// entry of the debit list, with the entry marked as transmitted or refused.
#include <cctype>

#include "common/Globals.h"
#include "common/Text.h"
#include "host/TransmittedMark.h"
#include "host/Utf8.h"
#include "sepa/CountryCodes.h"
#include "sepa/modDTA30.h"
#include "sepa/modSepaLists_Internal.h"

namespace kmdta::modSepaLists {

namespace {

struct InitiatorValue {
    std::string* target;
    const char* sExpression;
};

std::string FieldText(host::Fields& fields, std::string_view name) {
    return fields.Item(name).Value().ToText();
}

std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The characters an id of a SEPA file may hold.
bool IsSepaIdChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("/-?:().,'+ ").find(c) != std::string_view::npos;
}

bool IsGermanIban(std::string_view sIBAN) {
    const auto first = sIBAN.find_first_not_of(' ');
    return first != std::string_view::npos && text::EqualsIgnoreCase(sIBAN.substr(first, 2), "DE");
}

// Sets the postal address of the next record when the party lives outside Germany or
// keeps its account outside Germany; the library writes it when it has a town and a
// country and refuses the record of a party outside the EEA without one. A country given
// by its name is passed as its code.
void SetPostalAddress(const std::string& sMandatOid, const std::string& sIBAN) {
    host::TablePtr tblAdressen = gDB->GetTables().Item("Adressen");
    if (!tblAdressen->FindOid(sMandatOid, host::KALDB_NAV_NOEVENTS)) return;
    host::Fields& fields = tblAdressen->GetFields();
    const std::string sLand = CountryCode(FieldText(fields, "Land"));
    const std::string sStrasse = FieldText(fields, "Strasse");
    const std::string sPLZ = FieldText(fields, "PLZ");
    const std::string sOrt = FieldText(fields, "Ort");
    if (sLand == "DE" && IsGermanIban(sIBAN)) return;
    modDTA30::sevSEPA_SetProperty("PostalAdrCountry", sLand);
    modDTA30::sevSEPA_SetProperty("PostalAdrLine1", host::utf8::Left(sStrasse, 35));
    modDTA30::sevSEPA_SetProperty("PostalAdrPostCode", sPLZ);
    modDTA30::sevSEPA_SetProperty("PostalAdrTown", sOrt);
}

// The amendment of the entry's mandate, for the library's next record: the list fields of what
// changed since the mandate's last debit, each with the library property it fills.
struct AmendmentField {
    const char* sField;
    const char* sProperty;
};
constexpr AmendmentField kAmendmentFields[] = {
    {"MandatBisher", "AmdmntOrgnlMndtId"},
    {"GlaeubigerIDBisher", "AmdmntOrgnlCdtrSchmeId"},
    {"IBANBisher", "AmdmntOrgnlDbtrAcct"},
    {"Bankwechsel", "AmdmntOrgnlDbtrAgt"},
};

void SetAmendment(host::Fields& fields) {
    for (const auto& a : kAmendmentFields) {
        const std::string sValue = FieldText(fields, a.sField);
        if (!TrimBlanks(sValue).empty()) modDTA30::sevSEPA_SetProperty(a.sProperty, sValue);
    }
}

}  // namespace

std::string JoinPurpose(std::string_view sFirst, std::string_view sSecond) {
    sFirst = TrimBlanks(sFirst);
    sSecond = TrimBlanks(sSecond);
    if (sFirst.empty()) return std::string(sSecond);
    if (sSecond.empty()) return std::string(sFirst);
    return std::string(sFirst) + ", " + std::string(sSecond);
}

std::string EndToEndIdOf(std::string_view sOid) {
    constexpr std::size_t kMaxLength = 35;
    std::string sHex;
    sHex.reserve(32);
    for (char c : sOid) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) sHex += c;
    }
    if (sHex.size() == 32) return sHex;
    std::string sId;
    for (char c : sOid) {
        if (!IsSepaIdChar(c) || (c == '/' && (sId.empty() || sId.back() == '/'))) continue;
        if (sId.size() == kMaxLength) break;
        sId += c;
    }
    while (!sId.empty() && (sId.back() == '/' || sId.back() == ' ')) sId.pop_back();
    return sId;
}

void MarkRefused(const std::string& sReason) {
    mtblLs->ReadRecord();
    host::Fields& fields = mtblLs->GetFields();
    fields.Item("BLZ").SetValue(host::Variant(""));
    fields.Item("BANK").SetValue(host::Variant(sReason));
    mtblLs->Write(host::KALDB_NAV_NOEVENTS);
}

bool GetInitiatorData() {
    const InitiatorValue values[] = {
        {&msAbsenderName, "AbsenderName()"},
        {&msAbsenderKontoinhaber, "AbsenderKontoinhaber()"},
        {&msAbsenderIBAN, "AbsenderIBAN()"},
        {&msAbsenderSWIFTBIC, "AbsenderSWIFTBIC()"},
        {&msAbsenderGlaeubigerID, "AbsenderGlaeubigerID()"},
    };
    try {
        host::Parser& parser = gDB->GetParser();
        for (const auto& v : values)
            *v.target = parser.CreateRequest(v.sExpression, 0)->Evaluate(0).ToText();
        return true;
    } catch (...) {
        ShowError("GetInitiatorData");
        return false;
    }
}

const SequenceCode* SequenceCodeOf(std::string_view sSequence) {
    for (const auto& c : kSequenceCodes)
        if (text::EqualsIgnoreCase(sSequence, c.sCode)) return &c;
    return nullptr;
}

bool AddNewGroup(host::Date dtExecution, const std::string& sSequence, std::int32_t eZahlInst,
                 std::int32_t lScheme) {
    try {
        const std::string sDate = dtExecution.Format("dd.MM.yyyy");
        const SequenceCode* sequence = SequenceCodeOf(sSequence);
        if (!sequence) {
            Log("AddNewGroup: Lastschriftfolge ist nicht E, F, O oder L");
            msGroupRefusal = "Die Lastschriftfolge \"" + sSequence +
                             "\" ist keine von E (erste), F (folgende), O (einmalige) und L "
                             "(letzte Lastschrift).";
            return false;
        }
        const std::int32_t lSequence = sequence->lLibrary;
        const bool bDebit = eZahlInst == 0;
        const std::int32_t lResult = modDTA30::sevSEPA_FileInit(
            mlFileHandle, bDebit ? "L" : "G", msAbsenderName, msAbsenderKontoinhaber,
            msAbsenderIBAN, msAbsenderSWIFTBIC, "", sDate, bDebit ? lScheme : 0,
            bDebit ? lSequence : 0, bDebit ? msAbsenderGlaeubigerID : std::string());
        msGroupRefusal = modDTA30::SepaResultText(lResult);
        return lResult == 0;
    } catch (...) {
        msGroupRefusal.clear();
        ShowError("AddNewGroup");
        return false;
    }
}

bool AddRec(long lRow, std::int32_t eZahlInst) {
    bool bAccepted = false;
    try {
        const std::string sSuchOid = arLs.Oid(lRow);
        if (!mtblLs->FindOid(sSuchOid, 0)) {
            Log("AddRec: mtblLs.FindOid(sSuchOid) fehlgeschlagen");
            return false;
        }
        mtblLs->ReadRecord();
        host::Fields& fields = mtblLs->GetFields();
        // Transmitted already (by a unit committed before): never into a second file.
        if (host::IsTransmittedMark(FieldText(fields, "BLZ"))) return false;
        const host::Variant vBetrag = fields.Item("BETRAG").Value();
        const std::string sBetrag = CommaToPoint(vBetrag.ToText());
        const std::string sZahler = FieldText(fields, "ZAHLER");
        const std::string sIBAN = FieldText(fields, "IBAN");
        const std::string sBIC = FieldText(fields, "SWIFTBIC");
        const std::string sPurpose =
            JoinPurpose(FieldText(fields, "ERSTZEILE"), FieldText(fields, "ZWEITZEILE"));
        const std::string sMandatOid = FieldText(fields, "MandatOid");
        // A restored entry comes back with the id it was sent under; one without an id gets
        // the id derived from its record, the same in every run until it is sent.
        const std::string sStoredId = std::string(TrimBlanks(FieldText(fields, "EndToEndId")));
        const std::string sEndToEndId = sStoredId.empty() ? EndToEndIdOf(sSuchOid) : sStoredId;

        // A credit transfer has no mandate: neither its identifier nor its date is read.
        const bool bDebit = eZahlInst == 0;
        std::string sMandat;
        std::string sUnterschrift;
        if (bDebit) {
            sMandat = FieldText(fields, "Mandat");
            if (const auto dt = DateOf(fields.Item("Unterschrift").Value()))
                sUnterschrift = dt->Format("dd.MM.yyyy");
        }

        SetPostalAddress(sMandatOid, sIBAN);
        if (bDebit) SetAmendment(fields);

        const std::int32_t lResult =
            modDTA30::sevSEPA_FileAddRec(mlFileHandle, sEndToEndId, sBetrag, sZahler, sIBAN, sBIC,
                                         sPurpose, sMandat, sUnterschrift);

        const RowPlan plan =
            lRow >= 0 && static_cast<std::size_t>(lRow) < arPlan.size() ? arPlan[lRow] : RowPlan{};
        if (lResult == 0) {
            bAccepted = true;
            mtblLs->ReadRecord();
            fields.Item("BLZ").SetValue(host::Variant("OK"));
            fields.Item("BANK").SetValue(host::Variant(""));
            // The date the file carries; the backup and the archive copy it from here.
            if (plan.dtRequested)
                fields.Item("Ausfuehrungsdatum").SetValue(arLs.Get(colAusfuehrungsdatum, lRow));
            mtblLs->Write(0);
            mtblLs->FindOid(sSuchOid, 0);
            mtblLs->ReadRecord();
            LastschriftInSicherung(sZahler, sEndToEndId);
            mtblLs->ReadRecord();
            LastschriftInsArchiv(sEndToEndId);
            SetLastExecutionDate(lRow);
            SetConfirmationField(lRow);
            if (plan.dtRequested)
                ReportMoved(sZahler, vBetrag, *plan.dtRequested,
                            arLs.Get(colAusfuehrungsdatum, lRow).ToDate());
            return true;
        }

        const std::string sReason = modDTA30::AddRecResultText(lResult);
        MarkRefused(sReason);
        NoteRefusal(sSuchOid, sReason);
        ReportRefused(sZahler, vBetrag, sReason);
        return false;
    } catch (...) {
        // The library has the record in its file: without its marking and post-processing
        // the file cannot be committed.
        if (bAccepted) mbUnitBroken = true;
        ShowError("AddRec");
        return bAccepted;
    }
}

}  // namespace kmdta::modSepaLists
