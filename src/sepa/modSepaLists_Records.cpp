// The initiator's data, one group per execution date and sequence type, and one record per
// entry of the debit list, with the entry marked as transmitted or refused.
#include <algorithm>
#include <cctype>
#include <map>

#include "common/Globals.h"
#include "common/Text.h"
#include "host/TransmittedMark.h"
#include "host/Utf8.h"
#include "sepa/CountryCodes.h"
#include "sepa/SepaRun.h"
#include "sepa/modDTA30.h"

namespace kmdta::modSepaLists {

namespace {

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

std::string AmountText(const host::Variant& vBetrag) {
    // An amount rounded to cents as the host shows it, with a point; what is no amount goes
    // as it is, for the library to refuse.
    std::string s = vBetrag.ToText();
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

void SepaRun::MarkRefused(const std::string& sReason) {
    mtblLs->ReadRecord();
    host::Fields& fields = mtblLs->GetFields();
    fields.Item("BLZ").SetValue(host::Variant(""));
    fields.Item("BANK").SetValue(host::Variant(sReason));
    mtblLs->Write(host::KALDB_NAV_NOEVENTS);
}

bool SepaRun::GetInitiatorData() {
    struct InitiatorValue {
        std::string* target;
        const char* sExpression;
    };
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

bool SepaRun::AddNewGroup(host::Date dtExecution, const std::string& sSequence,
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
        const bool bDebit = IsDebit();
        const std::int32_t lResult = modDTA30::sevSEPA_FileInit(
            mlFileHandle, ZahlInstKz(meZahlInst), msAbsenderName, msAbsenderKontoinhaber,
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

void SepaRun::ReadEntry(Entry& e) {
    mtblLs->ReadRecord();
    host::Fields& fields = mtblLs->GetFields();
    e.vBetrag = fields.Item("BETRAG").Value();
    e.sZahler = FieldText(fields, "ZAHLER");
    e.sIBAN = FieldText(fields, "IBAN");
    e.sBIC = FieldText(fields, "SWIFTBIC");
    e.sPurpose = JoinPurpose(FieldText(fields, "ERSTZEILE"), FieldText(fields, "ZWEITZEILE"));
    e.vAusfuehrungsdatum = fields.Item("Ausfuehrungsdatum").Value();
    e.sHerkunftsTabelle = FieldText(fields, "HerkunftsTabelle");
    e.sMandatTabelle = FieldText(fields, "MandatTabelle");
    e.sMandatOid = FieldText(fields, "MandatOid");
    e.sDupCheck = FieldText(fields, "DupCheck");
    // A restored entry comes back with the id it was sent under; one without an id gets the id
    // derived from its record, the same in every run until it is sent.
    const std::string sStoredId = std::string(TrimBlanks(FieldText(fields, "EndToEndId")));
    e.sEndToEndId = sStoredId.empty() ? EndToEndIdOf(e.sOid) : sStoredId;
    // A credit transfer has no mandate: neither its identifier nor its date is read.
    e.sMandat.clear();
    e.sUnterschrift.clear();
    if (IsDebit()) {
        e.sMandat = FieldText(fields, "Mandat");
        if (const auto dt = DateOf(fields.Item("Unterschrift").Value()))
            e.sUnterschrift = dt->Format("dd.MM.yyyy");
    }
}

void SepaRun::ReadAheadFrom(long lRow) {
    constexpr long kAheadRows = 1000;
    const PlannedRow& first = arLs.at(static_cast<std::size_t>(lRow));
    std::vector<std::string> oids;
    long lEnd = lRow;
    for (; lEnd <= mlLast && lEnd - lRow < kAheadRows; ++lEnd) {
        const PlannedRow& row = arLs[static_cast<std::size_t>(lEnd)];
        // Entries of the next group belong to another unit, with a transaction of its own.
        if (!mbOnlyOneFile && (row.dtDue != first.dtDue || row.lSequence != first.lSequence ||
                               row.lScheme != first.lScheme))
            break;
        oids.push_back(mOids.Get(row.lOid));
    }
    mlAheadEnd = lEnd;
    mtblLs->ReadAhead(oids);

    // The records the entries name, per table, and their duplicate-check keys. Each table
    // name the entries give is looked up once; names of one table share its list.
    host::Tables& tables = gDB->GetTables();
    std::vector<std::pair<host::TablePtr, std::vector<std::string>>> named;
    constexpr std::size_t kNoTable = static_cast<std::size_t>(-1);
    std::map<std::string, std::size_t> listOf;  // into `named`
    auto add = [&](const std::string& sTable, std::string sOid) {
        auto [it, made] = listOf.try_emplace(sTable, kNoTable);
        if (made && !sTable.empty() && tables.Exists(sTable)) {
            host::TablePtr tbl = tables.Item(sTable);
            const auto same = std::find_if(named.begin(), named.end(), [&](const auto& n) {
                return n.first.get() == tbl.get();
            });
            it->second = static_cast<std::size_t>(same - named.begin());
            if (same == named.end()) named.push_back({tbl, {}});
        }
        if (it->second != kNoTable) named[it->second].second.push_back(std::move(sOid));
    };
    std::vector<host::Variant> keys;
    keys.reserve(oids.size());
    for (const auto& sOid : oids) {
        if (!mtblLs->FindOid(sOid, 0)) continue;
        host::Fields& fields = mtblLs->GetFields();
        const std::string sMandatOid = FieldText(fields, "MandatOid");
        const std::string sDupCheck = FieldText(fields, "DupCheck");
        const std::string sSource = FieldText(fields, "HerkunftsTabelle");
        add("Adressen", sMandatOid);
        add(FieldText(fields, "MandatTabelle"), sMandatOid);
        if (const ConfirmationTable* c = FindConfirmation(sSource); c && !c->sField.empty())
            add(sSource, host::utf8::Left(sDupCheck, 38));
        keys.emplace_back(sDupCheck);
    }
    for (const auto& [tbl, list] : named) tbl->ReadAhead(list);
    mtblArchiv->SetIndex("DupCheck");
    mtblArchiv->ReadKeysAhead(keys);
    // The server writes what the entries before did while these are handed to the library.
    gDB->SendWrites();
}

// One entry of the list: read once, handed to the library, and then either marked, backed up,
// archived and confirmed inside the open unit, or marked as refused. The record stays the
// current one of mtblLs throughout, so that the copies take it as written.
bool SepaRun::AddRec(long lRow) {
    bool bAccepted = false;
    try {
        if (lRow >= mlAheadEnd && gDB->WorksInBatches()) ReadAheadFrom(lRow);
        Entry entry;
        const PlannedRow& row = arLs.at(static_cast<std::size_t>(lRow));
        entry.sOid = mOids.Get(row.lOid);
        if (!mtblLs->FindOid(entry.sOid, 0)) {
            Log("AddRec: mtblLs.FindOid(sSuchOid) fehlgeschlagen");
            return false;
        }
        // Transmitted already (by a unit committed before): never into a second file.
        if (host::IsTransmittedMark(FieldText(mtblLs->GetFields(), "BLZ"))) return false;
        ReadEntry(entry);

        SetPostalAddress(entry.sMandatOid, entry.sIBAN);
        if (IsDebit()) SetAmendment(mtblLs->GetFields());

        const std::int32_t lResult = modDTA30::sevSEPA_FileAddRec(
            mlFileHandle, entry.sEndToEndId, AmountText(entry.vBetrag), entry.sZahler, entry.sIBAN,
            entry.sBIC, entry.sPurpose, entry.sMandat, entry.sUnterschrift);

        if (lResult == 0) {
            bAccepted = true;
            host::Fields& fields = mtblLs->GetFields();
            fields.Item("BLZ").SetValue(host::Variant("OK"));
            fields.Item("BANK").SetValue(host::Variant(""));
            // The date the file carries; the backup and the archive copy it from here.
            if (row.bMoved)
                fields.Item("Ausfuehrungsdatum").SetValue(host::Variant(DueDateOf(lRow)));
            // The written record stays the current one, wherever a new date puts it in the
            // index: backup and archive copy it as stored.
            mtblLs->Write(0);
            LastschriftInSicherung(entry);
            LastschriftInsArchiv(entry);
            SetLastExecutionDate(lRow, entry);
            SetConfirmationField(lRow, entry);
            if (row.bMoved)
                if (const auto dtAsked = DateOf(entry.vAusfuehrungsdatum))
                    ReportMoved(entry.sZahler, entry.vBetrag, *dtAsked, DueDateOf(lRow));
            return true;
        }

        const std::string sReason = modDTA30::AddRecResultText(lResult);
        MarkRefused(sReason);
        NoteRefusal(entry.sOid, sReason);
        ReportRefused(entry.sZahler, entry.vBetrag, sReason);
        return false;
    } catch (...) {
        // The library has the record in its file: without its marking and post-processing
        // the file cannot be committed. A write the database refused leaves the unit
        // incomplete as well.
        if (bAccepted || IsStorageError()) BreakUnit();
        ShowError("AddRec");
        return bAccepted;
    }
}

}  // namespace kmdta::modSepaLists
