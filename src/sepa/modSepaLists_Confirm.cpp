// Write-back after an accepted entry: the mandate's last-use date, the source record's
// confirmation and, for invoices, the payment booking.
#include <functional>
#include <initializer_list>

#include "common/Globals.h"
#include "common/Text.h"
#include "debitlist/TableSetting.h"
#include "host/Utf8.h"
#include "sepa/SepaRun.h"

namespace kmdta::modSepaLists {

namespace {

using debitlist::SettingPos;

constexpr std::int32_t kSubscriptOutOfRange = 9;
constexpr std::int32_t kObjectNotSet = 91;

const std::string& SettingField(const std::vector<std::string>& fields, int pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= fields.size())
        throw host::AutomationError(kSubscriptOutOfRange, "modSepaLists",
                                    "Index außerhalb des gültigen Bereichs");
    return fields[static_cast<size_t>(pos)];
}

}  // namespace

// The confirmation settings of a source table; nullptr when none was gathered.
const SepaRun::ConfirmationTable* SepaRun::FindConfirmation(const std::string& sTable) const {
    for (size_t i = 1; i < arConfirmations.size(); ++i)
        if (text::EqualsIgnoreCase(arConfirmations[i].sTable, sTable)) return &arConfirmations[i];
    return nullptr;
}

// Statements whose failures are only logged: each statement runs even when an earlier one
// failed, and after the last one a failure leaves one log line, the payer name followed by
// the message. A write the database refused is no such failure: the unit it belongs to
// cannot be committed as it is, and is broken.
void SepaRun::Suspended(const std::string& sZahler, const char* sMessage,
                        std::initializer_list<std::function<void()>> statements) {
    bool bFailed = false;
    for (const auto& statement : statements) {
        try {
            statement();
        } catch (...) {
            if (IsStorageError()) BreakUnit();
            bFailed = true;
        }
    }
    if (!bFailed) return;
    try {
        Log(sZahler + sMessage);
    } catch (...) {
    }
}

void SepaRun::GetConfirmationTables() {
    arConfirmations.assign(1, ConfirmationTable{});
    try {
        host::Tables& tables = gDB->GetTables();
        size_t n = 0;
        for (int i = 0; i < tables.Count(); ++i) {
            host::TablePtr tbl = tables.Item(i);
            if (!tbl->HasProperties() || !tbl->GetProperties().Exists("KMDTA_SettingXml")) continue;
            const std::string sValue =
                tbl->GetProperties().Item("KMDTA_SettingXml").Value().ToText();
            // An empty value has no field at all, not one empty field.
            const std::vector<std::string> fields =
                sValue.empty() ? std::vector<std::string>{} : debitlist::SplitTableSetting(sValue);
            ++n;
            arConfirmations.resize(n + 1);
            ConfirmationTable& entry = arConfirmations[n];
            entry.sTable = SettingField(fields, debitlist::posTable);
            if (!SettingField(fields, debitlist::posConfirmation).empty()) {
                entry.sField = SettingField(fields, debitlist::posConfirmationField);
                entry.sPrq = SettingField(fields, debitlist::posConfirmation);
            }
            const std::string& sLastUse = SettingField(fields, debitlist::posLetzteVerwendung);
            const size_t pos = sLastUse.find("->");
            // Without "->" the text from its second character on, as the setting was always read.
            entry.sLastUseField = pos == std::string::npos
                                      ? (sLastUse.size() > 1 ? sLastUse.substr(1) : std::string())
                                      : sLastUse.substr(pos + 2);
        }
    } catch (...) {
        ShowError("GetConfirmationTables");
    }
}

void SepaRun::SetLastExecutionDate(long lRow, const Entry& e) {
    try {
        const host::Date dtExecution = DueDateOf(lRow);
        const std::string& sSource = e.sHerkunftsTabelle;
        const std::string& sMandatTabelle = e.sMandatTabelle;
        const std::string& sSuchOid = e.sMandatOid;

        std::string sLastUseField;
        if (const ConfirmationTable* entry = FindConfirmation(sSource))
            sLastUseField = entry->sLastUseField;

        host::TablePtr tblAny = gDB->GetTables().Item(sMandatTabelle);
        tblAny->SetNavigationFilter(true, host::KALDB_NAV_NOEVENTS);
        tblAny->SetNavigationOrder(true, host::KALDB_NAV_NOEVENTS);
        if (tblAny->FindOid(sSuchOid, 0)) {
            tblAny->GetFields().Item(sLastUseField).SetValue(host::Variant(dtExecution));
            tblAny->Write(host::KALDB_NAV_768);
        } else {
            Log("SetLastExecutionDate: If tblAny.FindOid(sSuchOid) fehlgeschlagen");
        }
    } catch (...) {
        UnitStepFailed("SetLastExecutionDate");
    }
}

// The entry's values are those read for the library (AddRec), so the entry is not looked up
// again.
void SepaRun::SetConfirmationField(long lRow, const Entry& e) {
    try {
        const std::string& sZahler = e.sZahler;
        const std::string& sSource = e.sHerkunftsTabelle;
        const ConfirmationTable* entry = FindConfirmation(sSource);
        if (!entry || entry->sField.empty() || entry->sPrq.empty()) return;

        const std::string sSuchOid = host::utf8::Left(e.sDupCheck, 38);
        host::Tables& tables = gDB->GetTables();
        host::TablePtr tblAny = tables.Item(sSource);
        tblAny->SetNavigationFilter(true, host::KALDB_NAV_NOEVENTS);
        tblAny->SetNavigationOrder(true, host::KALDB_NAV_NOEVENTS);
        if (!tblAny->FindOid(sSuchOid, 0)) {
            Log("SetConfirmationField:  If tblAny.FindOid(sSuchOid)  fehlgeschlagen");
            return;
        }

        // From here on a failing step is logged and the next one runs.
        host::RequestPtr prq;
        Suspended(sZahler,
                  "/SetConfirmationField:  Set prq = gDB.Parser.CreateRequest("
                  "arConfirmations(i).sPrq)  fehlgeschlagen",
                  {[&] { prq = gDB->GetParser().CreateRequest(entry->sPrq, 0); }});
        Suspended(sZahler,
                  "/SetConfirmationField:  tblAny.Fields(arConfirmations(i).sField).Value = "
                  "prq.Evaluate   fehlgeschlagen",
                  {[&] {
                      if (!prq)
                          throw host::AutomationError(kObjectNotSet, "modSepaLists",
                                                      "Objektvariable nicht festgelegt");
                      tblAny->GetFields().Item(entry->sField).SetValue(prq->Evaluate(0));
                  }});
        Suspended(sZahler,
                  "/SetConfirmationField:  (1)tblAny.Write KALDB_NAV_NOEVENTS    fehlgeschlagen",
                  {[&] { tblAny->Write(host::KALDB_NAV_NOEVENTS); }});

        if (!text::EqualsIgnoreCase(sSource, "Rechnungen")) return;
        // The booking's amount field is a number: the amount rounded to cents.
        const double dBetrag = text::Val(AmountText(e.vBetrag));
        if (tables.Exists("Rechnungszahlungen")) {
            host::TablePtr tblZahlungen;
            const host::Variant vDatum(DueDateOf(lRow));
            auto zahlungen = [&]() -> host::Table& {
                if (!tblZahlungen)
                    throw host::AutomationError(kObjectNotSet, "modSepaLists",
                                                "Objektvariable nicht festgelegt");
                return *tblZahlungen;
            };
            auto set = [&](const char* name, const host::Variant& value) {
                zahlungen().GetFields().Item(name).SetValue(value);
            };
            Suspended(sZahler,
                      "/SetConfirmationField:  tblAny.Insert (Rechnungszahlungen)   fehlgeschlagen",
                      {
                          [&] { tblZahlungen = tables.Item("Rechnungszahlungen"); },
                          [&] { zahlungen().SetRecord(zahlungen().DefaultRecord(0)); },
                          [&] { set("Datum", vDatum); },
                          [&] { set("Betrag", host::Variant(dBetrag)); },
                          [&] { set("Zahldatum", vDatum); },
                          [&] { set("Zahlungsart", host::Variant("Lastschrift")); },
                          [&] { zahlungen().Insert(0); },
                      });
        } else {
            Suspended(
                sZahler,
                "/SetConfirmationField:  (1)tblAny.Write KALDB_NAV_NOEVENTS    fehlgeschlagen",
                {
                    [&] { tblAny->GetFields().Item("Bezahlt").SetValue(host::Variant(dBetrag)); },
                    [&] { tblAny->Write(host::KALDB_NAV_NOEVENTS); },
                });
        }
    } catch (...) {
        UnitStepFailed("SetConfirmationField");
    }
}

}  // namespace kmdta::modSepaLists
