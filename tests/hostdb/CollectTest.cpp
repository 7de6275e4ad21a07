// The collection step: from the records of a source table to debit list entries by the
// expressions of the table setting.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "HostFixture.h"
#include "hostdb/collect/Collect.h"

namespace hostdb::test {
namespace {

using collect::Expressions;
using host::Variant;

class Collect : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        AddTable(*app_, "Adressen",
                 {{"Name", "text", ""},
                  {"IBAN", "text", ""},
                  {"BIC", "text", ""},
                  {"Mandat", "text", ""},
                  {"Unterschrift", "date", ""},
                  {"LetzteVerwendung", "date", ""}});
        AddTable(*app_, "Mitglieder",
                 {{"Name", "text", ""},
                  {"Beitrag", "currency", "0"},
                  {"Teiler", "number", "1"},
                  {"IBAN", "text", ""},
                  {"BIC", "text", ""},
                  {"Mandat", "text", ""},
                  {"Status", "text", "aktiv"},
                  {"Unterschrift", "date", ""},
                  {"LetzterEinzug", "date", ""},
                  {"AdresseOid", "text", ""}});
    }

    // A member; returns its object id.
    std::string Member(const std::string& name, const std::string& beitrag,
                       const std::string& letzterEinzug = "", const std::string& status = "aktiv",
                       const std::string& teiler = "1") {
        auto t = Table("Mitglieder");
        t->SetRecord(t->DefaultRecord());
        auto& f = t->GetFields();
        f.Item("Name").SetValue(name);
        f.Item("Beitrag").SetValue(beitrag);
        f.Item("Teiler").SetValue(teiler);
        f.Item("IBAN").SetValue("DE02120300000000202051");
        f.Item("BIC").SetValue("BYLADEM1001");
        f.Item("Mandat").SetValue("M-" + name);
        f.Item("Status").SetValue(status);
        f.Item("Unterschrift").SetValue("10.01.2023");
        f.Item("LetzterEinzug").SetValue(letzterEinzug);
        t->Insert();
        return t->Oid();
    }

    static Expressions MemberSetting() {
        Expressions e;
        e.table = "Mitglieder";
        e.zahler = "Mitglieder->Name";
        e.betrag = "Mitglieder->Beitrag / Mitglieder->Teiler";
        e.ersteZeile = "\"Beitrag \" & Year(Mitglieder->Unterschrift)";
        e.zweitZeile = "\"Mitglied \" & Mitglieder->Name";
        e.iban = "Mitglieder->IBAN";
        e.bic = "Mitglieder->BIC";
        e.mandat = "Mitglieder->Mandat";
        e.art = "\"CORE\"";
        e.typ = "\"RCUR\"";
        e.status = "Mitglieder->Status";
        e.unterschrift = "Mitglieder->Unterschrift";
        e.startdatum = "Mitglieder->Unterschrift";
        e.letzteVerwendung = "Mitglieder->LetzterEinzug";
        e.ausfuehrungsdatum = "#15.03.2024#";
        return e;
    }

    collect::Result Run(const collect::Options& o = {}) {
        return collect::Collect(Db(), MemberSetting(), o);
    }

    // The list's field values of its entries, in insertion order.
    std::vector<std::string> ListColumn(const std::string& field) {
        auto t = Table("KMDTA_Lastschriften");
        std::vector<std::string> out;
        for (t->GoTop(); !t->Eof(); t->Skip())
            out.push_back(t->GetFields().Item(field).Value().ToText());
        return out;
    }
};

TEST_F(Collect, EveryFieldOfTheEntryComesFromTheSettingAndTheSourceRecord) {
    const std::string oid = Member("Anna Meier", "60,00");
    const auto r = Run();
    EXPECT_EQ(r.collected, 1);
    EXPECT_TRUE(r.skipped.empty());

    auto t = Table("KMDTA_Lastschriften");
    t->GoTop();
    ASSERT_FALSE(t->Eof());
    const std::pair<const char*, const char*> expected[] = {
        {"ZAHLER", "Anna Meier"},
        {"KTO_NR", ""},
        {"BLZ", ""},
        {"BANK", ""},
        {"WAEHRUNG", "EUR"},
        {"BETRAG", "60,00"},
        {"ERSTZEILE", "Beitrag 2023"},
        {"ZWEITZEILE", "Mitglied Anna Meier"},
        {"HerkunftsTabelle", "Mitglieder"},
        {"IBAN", "DE02120300000000202051"},
        {"SWIFTBIC", "BYLADEM1001"},
        {"Ausfuehrungsdatum", "15.03.2024"},
        {"Lastschriftfolge", "E"},
        {"Lastschriftart", "CORE"},
        {"Mandat", "M-Anna Meier"},
        {"Unterschrift", "10.01.2023"},
        {"MandatTabelle", "Mitglieder"},
        {"ZahlungsinstrumenteKz", "L"},
    };
    auto& f = t->GetFields();
    for (const auto& [field, value] : expected)
        EXPECT_EQ(f.Item(field).Value().ToText(), value) << field;
    EXPECT_EQ(f.Item("MandatOid").Value().ToText(), oid);
    EXPECT_EQ(f.Item("DupCheck").Value().ToText().substr(0, 38), oid);
    EXPECT_EQ(f.Item("DupCheck").Value().ToText(),
              collect::DupCheckKey(oid, false,
                                   t->GetFields().Item("Ausfuehrungsdatum").Value().ToDate()));
}

TEST_F(Collect, FirstDebitWhenTheMandateWasNeverUsedFollowUpOtherwise) {
    Member("Neu", "10");
    Member("Alt", "10", "02.01.2024");
    Run();
    EXPECT_EQ(ListColumn("Lastschriftfolge"), (std::vector<std::string>{"E", "F"}));
}

TEST_F(Collect, TheMandateRecordOfALinkedTableGivesMandateDataAndItsId) {
    auto a = Table("Adressen");
    a->SetRecord(a->DefaultRecord());
    a->GetFields().Item("Name").SetValue("Bernd Schulz");
    a->GetFields().Item("Mandat").SetValue("A-7");
    a->GetFields().Item("LetzteVerwendung").SetValue("01.02.2024");
    a->Insert();
    const std::string address = a->Oid();
    Member("Bernd", "25");
    auto m = Table("Mitglieder");
    m->GoTop();
    m->GetFields().Item("AdresseOid").SetValue(address);
    m->Write();

    Expressions e = MemberSetting();
    e.zahler = "Adressen->Name";
    e.mandat = "Adressen->Mandat";
    e.letzteVerwendung = "Adressen->LetzteVerwendung";
    collect::Options o;
    EXPECT_EQ(collect::UnlinkedTables(e, o), std::vector<std::string>{"Adressen"});
    EXPECT_THROW(collect::Collect(Db(), e, o), host::AutomationError);

    o.links = {{"Adressen", "AdresseOid"}};
    EXPECT_TRUE(collect::UnlinkedTables(e, o).empty());
    EXPECT_EQ(collect::Collect(Db(), e, o).collected, 1);
    EXPECT_EQ(ListColumn("ZAHLER"), std::vector<std::string>{"Bernd Schulz"});
    EXPECT_EQ(ListColumn("Mandat"), std::vector<std::string>{"A-7"});
    EXPECT_EQ(ListColumn("Lastschriftfolge"), std::vector<std::string>{"F"});
    EXPECT_EQ(ListColumn("MandatTabelle"), std::vector<std::string>{"Adressen"});
    EXPECT_EQ(ListColumn("MandatOid"), std::vector<std::string>{address});
}

TEST_F(Collect, ARecordIsCollectedOncePerExecutionDateWhetherListedOrTransmitted) {
    const std::string oid = Member("Anna", "10");
    EXPECT_EQ(Run().collected, 1);
    const auto again = Run();
    EXPECT_EQ(again.collected, 0);
    EXPECT_EQ(again.alreadyListed, 1);

    // Transmitted: the entry moved from the list into the archive.
    auto list = Table("KMDTA_Lastschriften");
    list->GoTop();
    const std::string key = list->GetFields().Item("DupCheck").Value().ToText();
    list->Delete();
    auto archive = Table("KMDTA_LastschriftenArchiv");
    archive->SetRecord(archive->DefaultRecord());
    archive->GetFields().Item("DupCheck").SetValue(key);
    archive->Insert();
    const auto transmitted = Run();
    EXPECT_EQ(transmitted.collected, 0);
    EXPECT_EQ(transmitted.alreadyTransmitted, 1);

    // The next due date is a new collection.
    collect::Options next;
    next.date = host::Date::FromParts(2024, 4, 15);
    EXPECT_EQ(Run(next).collected, 1);
    EXPECT_EQ(ListColumn("Ausfuehrungsdatum"), std::vector<std::string>{"15.04.2024"});
    EXPECT_EQ(ListColumn("DupCheck")[0].substr(0, 38), oid);
}

TEST_F(Collect, RecordsThatCannotBeCollectedAreSkippedWithTheirReason) {
    struct Case {
        const char* name;
        const char* beitrag;
        const char* status;
        const char* teiler;
        const char* reason;  // part of the reason; empty: collected
    };
    const Case cases[] = {
        {"Gut", "10", "aktiv", "1", ""},
        {"Status", "10", "widerrufen", "1", "Mandatsstatus 'widerrufen'"},
        {"Teiler", "10", "aktiv", "0", "Ausdruck für 'Betrag'"},
        {"Null", "0", "Aktiv", "1", "nicht größer als 0"},
    };
    for (const auto& c : cases) Member(c.name, c.beitrag, "", c.status, c.teiler);
    const auto r = Run();
    EXPECT_EQ(r.collected, 1);
    ASSERT_EQ(r.skipped.size(), 3u);
    for (size_t i = 0; i < r.skipped.size(); ++i) {
        EXPECT_EQ(r.skipped[i].payer, cases[i + 1].name);
        EXPECT_NE(r.skipped[i].reason.find(cases[i + 1].reason), std::string::npos)
            << r.skipped[i].reason;
    }
    EXPECT_EQ(ListColumn("ZAHLER"), std::vector<std::string>{"Gut"});
}

TEST_F(Collect, ACreditTransferNeedsNoUsableMandate) {
    Member("Erstattung", "12,50", "", "widerrufen");
    EXPECT_EQ(Run().skipped.size(), 1u);  // as a direct debit
    collect::Options transfers;
    transfers.transfers = true;
    EXPECT_EQ(Run(transfers).collected, 1);
    EXPECT_EQ(ListColumn("ZahlungsinstrumenteKz"), std::vector<std::string>{"G"});
    EXPECT_NE(ListColumn("DupCheck")[0].find("/G/"), std::string::npos);
}

TEST_F(Collect, TheFilterChoosesTheRecordsAndASettingThatDoesNotCompileStoresNothing) {
    Member("Klein", "5");
    Member("Gross", "50");
    collect::Options o;
    o.filter = "Mitglieder->Beitrag > 10";
    EXPECT_EQ(Run(o).collected, 1);
    EXPECT_EQ(ListColumn("ZAHLER"), std::vector<std::string>{"Gross"});

    Expressions bad = MemberSetting();
    bad.iban = "Mitglieder->Kontonummer";
    EXPECT_THROW(collect::Collect(Db(), bad, {}), host::AutomationError);
    EXPECT_EQ(ListColumn("ZAHLER").size(), 1u);
}

TEST_F(Collect, AFailureWhileStoringLeavesTheListAsItWas) {
    for (const char* name : {"A", "B", "C"}) Member(name, "10");
    app_.reset();
    // The storage refuses the third entry.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &raw), SQLITE_OK);
    const char* sql =
        "CREATE TRIGGER full BEFORE INSERT ON t1 WHEN (SELECT count(*) FROM t1) >= 2 "
        "BEGIN SELECT RAISE(ABORT, 'voll'); END";
    char* error = nullptr;
    const int rc = sqlite3_exec(raw, sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    sqlite3_close(raw);
    ASSERT_EQ(rc, SQLITE_OK);
    Reopen(true);

    EXPECT_THROW(Run(), host::AutomationError);
    EXPECT_EQ(Table("KMDTA_Lastschriften")->RecordCount(), 0);
}

TEST(CollectStatus, OnlyAnActiveMandateAllowsADebit) {
    for (const char* word : {"aktiv", " Aktiv ", "GÜLTIG", "erteilt", "ja"})
        EXPECT_TRUE(collect::StatusAllowsDebit(Variant(word))) << word;
    for (const char* word : {"", "inaktiv", "widerrufen", "abgelaufen"})
        EXPECT_FALSE(collect::StatusAllowsDebit(Variant(word))) << word;
    EXPECT_TRUE(collect::StatusAllowsDebit(Variant(true)));
    EXPECT_FALSE(collect::StatusAllowsDebit(Variant(false)));
}

}  // namespace
}  // namespace hostdb::test
