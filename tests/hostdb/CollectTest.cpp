// The collection step: from the records of a source table to debit list entries by the
// expressions of the table setting.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <thread>

#include "HostFixture.h"
#include "host/CreditorIds.h"
#include "hostdb/collect/Collect.h"
#include "support/Clock.h"

namespace hostdb::test {
namespace {

using collect::Expressions;
using host::Variant;

class Collect : public HostFixture {
protected:
    // Today is Tuesday, 5 March 2024: the setting's 15 March is a possible due date.
    kmdta::test::FixedClock clock_;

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
                  {"Typ", "text", "RCUR"},
                  {"AdresseOid", "text", ""}});
    }

    // A member; returns its object id.
    std::string Member(const std::string& name, const std::string& beitrag,
                       const std::string& letzterEinzug = "", const std::string& status = "aktiv",
                       const std::string& teiler = "1", const std::string& mandat = "",
                       const std::string& unterschrift = "10.01.2023") {
        auto t = Table("Mitglieder");
        t->SetRecord(t->DefaultRecord());
        auto& f = t->GetFields();
        f.Item("Name").SetValue(name);
        f.Item("Beitrag").SetValue(beitrag);
        f.Item("Teiler").SetValue(teiler);
        f.Item("IBAN").SetValue("DE02120300000000202051");
        f.Item("BIC").SetValue("BYLADEM1001");
        f.Item("Mandat").SetValue(mandat.empty() ? "M-" + name : mandat);
        f.Item("Status").SetValue(status);
        f.Item("Unterschrift").SetValue(unterschrift);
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
        e.typ = "Mitglieder->Typ";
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

    // A direct debit (or with kz "G" a transfer) of a member's mandate record in the archive;
    // an empty oid: archived without it.
    void ArchiveDebit(const std::string& oid, const char* mandat, const char* iban, const char* bic,
                      const char* date, const char* kz = "L", const char* folge = "F") {
        auto archive = Table("KMDTA_LastschriftenArchiv");
        archive->SetRecord(archive->DefaultRecord());
        auto& f = archive->GetFields();
        f.Item("ZahlungsinstrumenteKz").SetValue(kz);
        f.Item("MandatTabelle").SetValue(oid.empty() ? "" : "Mitglieder");
        f.Item("MandatOid").SetValue(oid);
        f.Item("Mandat").SetValue(mandat);
        f.Item("IBAN").SetValue(iban);
        f.Item("SWIFTBIC").SetValue(bic);
        f.Item("Ausfuehrungsdatum").SetValue(date);
        f.Item("Lastschriftfolge").SetValue(folge);
        archive->Insert();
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

TEST_P(Collect, EveryFieldOfTheEntryComesFromTheSettingAndTheSourceRecord) {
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

TEST_P(Collect, TheSequenceFollowsTheMandatesTypeAndWhetherItWasUsed) {
    struct Case {
        const char* typ;
        const char* lastUse;
        const char* folge;   // empty: skipped
        const char* reason;  // of a skipped record
    };
    const Case cases[] = {
        {"RCUR", "", "E", ""},
        {"RCUR", "02.01.2024", "F", ""},
        {"", "02.01.2024", "F", ""},
        {" ooff ", "", "O", ""},
        {"OOFF", "02.01.2024", "", "Einmalmandat M-4 wurde am 02.01.2024 schon genutzt"},
        {"FNAL", "02.01.2024", "L", ""},
        // The final debit of a mandate never used is its only one.
        {"fnal", "", "O", ""},
    };
    auto t = Table("Mitglieder");
    for (size_t i = 0; i < std::size(cases); ++i) {
        Member(std::to_string(i), "10", cases[i].lastUse);
        t->GetFields().Item("Typ").SetValue(cases[i].typ);
        t->Write();
    }
    const auto r = Run();
    std::vector<std::string> folgen;
    std::vector<std::string> reasons;
    for (const auto& c : cases)
        (*c.folge ? folgen : reasons).emplace_back(*c.folge ? c.folge : c.reason);
    EXPECT_EQ(ListColumn("Lastschriftfolge"), folgen);
    ASSERT_EQ(r.skipped.size(), reasons.size());
    for (size_t i = 0; i < reasons.size(); ++i)
        EXPECT_NE(r.skipped[i].reason.find(reasons[i]), std::string::npos) << r.skipped[i].reason;
}

// A mandate unused for 36 months has lapsed, counted from its last debit or, never used, from
// its signature, up to the due date the debit is collected for.
TEST_P(Collect, AMandateUnusedForThirtySixMonthsHasLapsed) {
    struct Case {
        const char* lastUse;
        const char* signedOn;
        const char* reason;  // empty: collected
    };
    const Case cases[] = {
        {"15.03.2021", "01.01.2020", ""},
        {"14.03.2021", "01.01.2020",
         "Mandat M-1 seit dem 14.03.2021 nicht genutzt: nach 36 Monaten erloschen "
         "(Fälligkeit 15.03.2024)"},
        {"", "15.03.2021", ""},
        {"", "14.03.2021", "Mandat M-3 seit der Unterschrift am 14.03.2021 nicht genutzt"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        Member(std::to_string(i), "10", cases[i].lastUse, "aktiv", "1", "M-" + std::to_string(i),
               cases[i].signedOn);
    const auto r = Run();
    EXPECT_EQ(r.collected, 2);
    ASSERT_EQ(r.skipped.size(), 2u);
    EXPECT_NE(r.skipped[0].reason.find(cases[1].reason), std::string::npos) << r.skipped[0].reason;
    EXPECT_NE(r.skipped[1].reason.find(cases[3].reason), std::string::npos) << r.skipped[1].reason;
    EXPECT_EQ(ListColumn("ZAHLER"), (std::vector<std::string>{"0", "2"}));

    // A due date moved to the next business day is the one that counts: Saturday 16 March
    // 2024 becomes Monday the 18th, one day too late for a mandate last used on 17 March 2021.
    Member("Verschoben", "10", "17.03.2021", "aktiv", "1", "", "01.01.2020");
    collect::Options saturday;
    saturday.date = host::Date::FromParts(2024, 3, 16);
    const auto moved = Run(saturday);
    const auto it = std::find_if(moved.skipped.begin(), moved.skipped.end(),
                                 [](const auto& k) { return k.payer == "Verschoben"; });
    ASSERT_NE(it, moved.skipped.end());
    EXPECT_NE(it->reason.find("seit dem 17.03.2021 nicht genutzt: nach 36 Monaten erloschen "
                              "(Fälligkeit 18.03.2024)"),
              std::string::npos)
        << it->reason;
}

TEST_P(Collect, TheMandateRecordOfALinkedTableGivesMandateDataAndItsId) {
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

TEST_P(Collect, ARecordIsCollectedOncePerExecutionDateWhetherListedOrTransmitted) {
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

TEST_P(Collect, RecordsThatCannotBeCollectedAreSkippedWithTheirReason) {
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

TEST_P(Collect, ACreditTransferNeedsNoUsableMandate) {
    Member("Erstattung", "12,50", "", "widerrufen");
    // A mandate type means nothing to a transfer: it stays a first one (its file's name).
    auto t = Table("Mitglieder");
    t->GetFields().Item("Typ").SetValue(std::string("OOFF"));
    t->Write();
    EXPECT_EQ(Run().skipped.size(), 1u);  // as a direct debit
    collect::Options transfers;
    transfers.transfers = true;
    EXPECT_EQ(Run(transfers).collected, 1);
    EXPECT_EQ(ListColumn("ZahlungsinstrumenteKz"), std::vector<std::string>{"G"});
    EXPECT_EQ(ListColumn("Lastschriftfolge"), std::vector<std::string>{"E"});
    EXPECT_NE(ListColumn("DupCheck")[0].find("/G/"), std::string::npos);
}

TEST_P(Collect, TheFilterChoosesTheRecordsAndASettingThatDoesNotCompileStoresNothing) {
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

TEST_P(Collect, AFailureWhileStoringLeavesTheListAsItWas) {
    for (const char* name : {"A", "B", "C"}) Member(name, "10");
    app_.reset();
    // The storage refuses the third entry.
    if (OnServer()) {
        kmdta::test::PgQuery(file_,
                             "CREATE FUNCTION full_() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                             "IF (SELECT count(*) FROM t1) >= 2 THEN RAISE EXCEPTION 'voll'; "
                             "END IF; RETURN NEW; END$$;"
                             "CREATE TRIGGER full_ BEFORE INSERT ON t1 FOR EACH ROW "
                             "EXECUTE FUNCTION full_()");
        Reopen(true);
        EXPECT_THROW(Run(), host::AutomationError);
        EXPECT_EQ(Table("KMDTA_Lastschriften")->RecordCount(), 0);
        return;
    }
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

// The office changes member data only by deleting and importing the table again: every
// member gets a new object id, and still each payment is collected once.
TEST_P(Collect, APaymentIsCollectedOnceWhateverBecameOfTheSourceRecordsId) {
    struct Case {
        const char* what;
        const char* name;
        const char* mandat;
        const char* beitrag;
        const char* date;  // the execution date asked for; empty: the setting's
        long collected;    // by the second collection
    };
    const Case cases[] = {
        {"the same data again", "Anna", "M-Anna", "10", "", 0},
        {"mandate in other letters and blanks", "Anna", " m-anna ", "10", "", 0},
        {"another amount for the same purpose", "Anna", "M-Anna", "12", "", 0},
        {"another due date", "Anna", "M-Anna", "10", "15.04.2024", 1},
        {"another mandate", "Anna", "M-Anna-2", "10", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Db().GetTables()
            .Item("KMDTA_Lastschriften")
            ->DeleteRecords(*Db().GetParser().CreateRequest("True"), 0);
        Table("Mitglieder")->DeleteRecords(*Db().GetParser().CreateRequest("True"), 0);
        Member("Anna", "10", "", "aktiv", "1", "M-Anna");
        ASSERT_EQ(Run().collected, 1);
        // Deleted and imported again.
        Table("Mitglieder")->DeleteRecords(*Db().GetParser().CreateRequest("True"), 0);
        const std::string oid = Member(c.name, c.beitrag, "", "aktiv", "1", c.mandat);
        collect::Options o;
        if (*c.date) o.date = Variant(c.date).ToDate();
        const auto r = Run(o);
        EXPECT_EQ(r.collected, c.collected);
        if (c.collected) continue;
        EXPECT_EQ(r.alreadyListed, 1);
        ASSERT_EQ(r.duplicates.size(), 1u);
        EXPECT_EQ(r.duplicates[0].oid, oid);
        EXPECT_EQ(r.duplicates[0].existingPayer, "Anna");
        EXPECT_EQ(r.duplicates[0].existingAmount, "10,00");
        EXPECT_FALSE(r.duplicates[0].transmitted);
    }
}

TEST_P(Collect, TwoInvoicesOfOnePersonOnOneDateAreTwoPaymentsAndTheArchiveKnowsTheKey) {
    Expressions e = MemberSetting();
    e.ersteZeile = "\"Rechnung \" & Mitglieder->Name";  // one invoice per record
    Member("1", "10", "", "aktiv", "1", "M-X");
    Member("2", "20", "", "aktiv", "1", "M-X");
    EXPECT_EQ(collect::Collect(Db(), e, {}).collected, 2);
    const auto keys = ListColumn("Zahlungsschluessel");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NE(keys[0], keys[1]);

    // Transmitted: the run moved the entries into the archive with their keys; the same
    // invoices imported again are not collected again.
    auto list = Table("KMDTA_Lastschriften");
    auto archive = Table("KMDTA_LastschriftenArchiv");
    for (list->GoTop(); !list->Eof(); list->GoTop()) {
        archive->SetRecord(archive->DefaultRecord());
        for (const char* f : {"ZAHLER", "BETRAG", "Zahlungsschluessel"})
            archive->GetFields().Item(f).SetValue(list->GetFields().Item(f).Value());
        archive->Insert();
        list->Delete();
    }
    Table("Mitglieder")->DeleteRecords(*Db().GetParser().CreateRequest("True"), 0);
    Member("1", "10", "", "aktiv", "1", "m-x");
    const auto r = collect::Collect(Db(), e, {});
    EXPECT_EQ(r.collected, 0);
    EXPECT_EQ(r.alreadyTransmitted, 1);
    ASSERT_EQ(r.duplicates.size(), 1u);
    EXPECT_TRUE(r.duplicates[0].transmitted);
}

// An entry stored before payment keys were kept (no key of its own) is known by its fields.
TEST_P(Collect, AnEntryWithoutAStoredKeyIsKnownByItsMandateDateAndPurpose) {
    Member("Anna", "10");
    ASSERT_EQ(Run().collected, 1);
    auto list = Table("KMDTA_Lastschriften");
    list->GoTop();
    list->GetFields().Item("Zahlungsschluessel").SetValue(std::string());
    list->GetFields().Item("DupCheck").SetValue(std::string("/R-1"));
    list->Write();
    Table("Mitglieder")->DeleteRecords(*Db().GetParser().CreateRequest("True"), 0);
    Member("Anna", "10");
    EXPECT_EQ(Run().collected, 0);
}

// A payment stored a moment before by the same collection is known to a later record, and
// a key is compared as it is: one in other letters is another key.
TEST_P(Collect, ThePaymentsOfTheSameCollectionAreKnownAndKeysKeepTheirLetterCase) {
    Member("Anna", "10");
    Member("Anna", "12");  // the same mandate, date and purpose
    const auto r = Run();
    EXPECT_EQ(r.collected, 1);
    EXPECT_EQ(r.alreadyListed, 1);
    ASSERT_EQ(r.duplicates.size(), 1u);
    EXPECT_EQ(r.duplicates[0].existingAmount, "10,00");

    auto list = Table("KMDTA_Lastschriften");
    list->GoTop();
    auto& f = list->GetFields();
    for (const char* key : {"Zahlungsschluessel", "DupCheck"}) {
        std::string text = f.Item(key).Value().ToText();
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
            return static_cast<char>(std::islower(c) ? std::toupper(c) : std::tolower(c));
        });
        f.Item(key).SetValue(text);
    }
    list->Write();
    EXPECT_EQ(Run().collected, 1);
}

// A second program stores the same payment while this collection waits for the write lock:
// the check sees it, as it reads inside the write transaction.
TEST_P(Collect, ACollectionBesideAnotherWriterNeverStoresAPaymentTwice) {
    Member("Anna", "10");
    auto other = OpenApplication(file_, {true});
    auto& db2 = other->GetDatabase();
    db2.BeginTransaction();
    ASSERT_EQ(collect::Collect(db2, MemberSetting(), {}).collected, 1);
    collect::Result r;
    std::thread second([&] { r = Run(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    db2.CommitTransaction();
    second.join();
    EXPECT_EQ(r.collected, 0);
    EXPECT_EQ(r.alreadyListed, 1);
    EXPECT_EQ(ListColumn("ZAHLER").size(), 1u);
}

TEST_P(Collect, AMandateSignedAfterTodayOrAfterTheDueDateIsSkipped) {
    struct Case {
        const char* signedOn;
        const char* reason;  // empty: collected
    };
    const Case cases[] = {
        {"05.03.2024", ""},
        {"06.03.2024", "nach dem heutigen Tag"},
        {"01.04.2024", "nach dem heutigen Tag"},
    };
    for (const auto& c : cases) Member(c.signedOn, "10", "", "aktiv", "1", "", c.signedOn);
    collect::Options o;
    o.date = host::Date::FromParts(2024, 4, 2);
    const auto r = Run(o);
    EXPECT_EQ(r.collected, 1);
    ASSERT_EQ(r.skipped.size(), 2u);
    for (size_t i = 0; i < r.skipped.size(); ++i)
        EXPECT_NE(r.skipped[i].reason.find(cases[i + 1].reason), std::string::npos)
            << r.skipped[i].reason;
    EXPECT_EQ(ListColumn("ZAHLER"), std::vector<std::string>{"05.03.2024"});
}

// What changed of a mandate since its last debit in the archive goes with the next debit:
// the mandate record's last debit counts (by reference for an entry archived without it),
// and the creditor identifier it went out under is compared with the present one.
TEST_P(Collect, ADebitCarriesWhatChangedOfItsMandateSinceItsLastDebit) {
    struct Case {
        const char* name;
        const char* archivedMandat;  // nullptr: no debit archived
        const char* archivedIban;
        const char* archivedBic;
        const char* archivedOn;  // its due date
        bool byRecord;
        std::array<const char*, 4> bisher;  // MandatBisher, GlaeubigerIDBisher, IBANBisher,
                                            // Bankwechsel
        const char* folge;
    };
    constexpr const char* kIban = "DE02120300000000202051";
    constexpr const char* kSame = "DE72120300000000202052";  // at the bank of kIban
    constexpr const char* kOldId = "DE79ZZZ01234567890";
    constexpr const char* kFeb = "15.02.2024";
    const Case cases[] = {
        {"Gleich", "M-Gleich", kIban, "BYLADEM1001", kFeb, true, {"", "", "", ""}, "F"},
        {"Referenz", "ALT-1", kIban, "BYLADEM1001", kFeb, true, {"ALT-1", "", "", ""}, "F"},
        {"Konto",
         "M-Konto",
         "DE72 1203 0000 0000 2020 52",
         "",
         kFeb,
         true,
         {"", "", kSame, ""},
         "F"},
        {"Bank",
         "M-Bank",
         "DE89370400440532013000",
         "COBADEFFXXX",
         kFeb,
         true,
         {"", "", "", "SMNDA"},
         "E"},
        {"Alt", "m-alt", kSame, "", kFeb, false, {"", "", kSame, ""}, "F"},
        // Its last debit went out before the creditor identifier changed on 1 February.
        {"Vorher", "M-Vorher", kIban, "", "31.01.2024", true, {"", kOldId, "", ""}, "F"},
        {"Neu", nullptr, "", "", "", false, {"", "", "", ""}, "F"},
    };
    hostdb::SetCompanyData(*app_, "GlaeubigerID", "DE98ZZZ09999999999");
    // The present identifier as the run wrote it, in other letters and blanks.
    Db().WriteJournal(host::kCreditorIdsJournal, std::string("2023-01-01\t") + kOldId +
                                                     "\n2024-02-01\tde98 zzz 09999999999\n");
    for (const auto& c : cases) {
        const std::string oid = Member(c.name, "10", "15.02.2024");
        if (!c.archivedMandat) continue;
        ArchiveDebit(c.byRecord ? oid : "", c.archivedMandat, c.archivedIban, c.archivedBic,
                     c.archivedOn);
        // An older debit of the mandate does not count.
        ArchiveDebit(c.byRecord ? oid : "", "AELTER", "DE89370400440532013000", "", "15.01.2023");
    }
    // A credit transfer to the same account is no debit under the mandate.
    ArchiveDebit("", "M-Neu", "DE89370400440532013000", "", "20.02.2024", "G");

    EXPECT_EQ(Run().collected, static_cast<long>(std::size(cases)));
    const char* const fields[] = {"MandatBisher", "GlaeubigerIDBisher", "IBANBisher",
                                  "Bankwechsel"};
    for (size_t f = 0; f < std::size(fields); ++f) {
        std::vector<std::string> expected;
        for (const auto& c : cases) expected.emplace_back(c.bisher[f]);
        EXPECT_EQ(ListColumn(fields[f]), expected) << fields[f];
    }
    std::vector<std::string> folgen;
    for (const auto& c : cases) folgen.emplace_back(c.folge);
    EXPECT_EQ(ListColumn("Lastschriftfolge"), folgen);
}

// A final debit ends its mandate: no debit follows under its reference, while a new mandate
// of the same record (another reference) starts with a first debit, no amendment.
TEST_P(Collect, NoDebitFollowsTheFinalOneOfAMandate) {
    constexpr const char* kIban = "DE02120300000000202051";
    const std::string ended = Member("Beendet", "10", "15.02.2024");
    ArchiveDebit(ended, "M-Beendet", kIban, "", "15.01.2024");
    ArchiveDebit(ended, "m-beendet", kIban, "", "15.02.2024", "L", "L");
    const std::string renewed = Member("Erneuert", "10", "15.02.2024");
    ArchiveDebit(renewed, "ALT-7", kIban, "", "15.02.2024", "L", "L");

    const auto r = Run();
    EXPECT_EQ(ListColumn("ZAHLER"), std::vector<std::string>{"Erneuert"});
    EXPECT_EQ(ListColumn("MandatBisher"), std::vector<std::string>{""});
    EXPECT_EQ(ListColumn("Lastschriftfolge"), std::vector<std::string>{"E"});
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped[0].reason,
              "Das Mandat M-Beendet gilt nicht mehr: letzte Lastschrift (FNAL) zum 15.02.2024");
}

TEST_P(Collect, ADueDateBanksDoNotAcceptMovesToTheNextPossibleOneAndIsListed) {
    struct Case {
        const char* asked;
        const char* stored;
    };
    const Case cases[] = {
        {"15.03.2024", "15.03.2024"},  // a Friday
        {"16.03.2024", "18.03.2024"},  // Saturday
        {"29.03.2024", "02.04.2024"},  // Good Friday, Easter Monday
        {"05.03.2024", "06.03.2024"},  // today: a debit needs a business day's notice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        Table("KMDTA_Lastschriften")->DeleteRecords(*Db().GetParser().CreateRequest("True"), 0);
        Table("Mitglieder")->DeleteRecords(*Db().GetParser().CreateRequest("True"), 0);
        const std::string oid = Member("Anna", "10");
        collect::Options o;
        o.date = Variant(c.asked).ToDate();
        const auto r = Run(o);
        EXPECT_EQ(r.collected, 1);
        EXPECT_EQ(ListColumn("Ausfuehrungsdatum"), std::vector<std::string>{c.stored});
        if (std::string(c.asked) == c.stored) {
            EXPECT_TRUE(r.moved.empty());
            continue;
        }
        ASSERT_EQ(r.moved.size(), 1u);
        EXPECT_EQ(r.moved[0].oid, oid);
        EXPECT_EQ(Variant(r.moved[0].to).ToText(), c.stored);
        // Asked again for the same day, the payment is the same.
        EXPECT_EQ(Run(o).collected, 0);
    }
}

TEST(CollectStatus, OnlyAnActiveMandateAllowsADebit) {
    for (const char* word : {"aktiv", " Aktiv ", "GÜLTIG", "erteilt", "ja"})
        EXPECT_TRUE(collect::StatusAllowsDebit(Variant(word))) << word;
    for (const char* word : {"", "inaktiv", "widerrufen", "abgelaufen"})
        EXPECT_FALSE(collect::StatusAllowsDebit(Variant(word))) << word;
    EXPECT_TRUE(collect::StatusAllowsDebit(Variant(true)));
    EXPECT_FALSE(collect::StatusAllowsDebit(Variant(false)));
}

INSTANTIATE_TEST_SUITE_P(Engines, Collect, kmdta::test::kAllEngines, kmdta::test::EngineName);

}  // namespace
}  // namespace hostdb::test
