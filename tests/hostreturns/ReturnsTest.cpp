// Returned direct debits from the bank's camt files: matching to the archive, the returns
// table, the source records put back, and what the next collection does with them.
#include <gtest/gtest.h>

#include <filesystem>

#include "hostdb/HostFixture.h"
#include "hostdb/ReturnsTable.h"
#include "hostdb/collect/Collect.h"
#include "hostreturns/CamtFixture.h"
#include "hostreturns/Report.h"
#include "hostreturns/Returns.h"
#include "support/Clock.h"

namespace hostreturns::test {
namespace {

using host::Variant;

// Due date for every transmitted debit unless a test passes its own. Transmitted also folds it
// into the archive's DupCheck key as yyyy-MM-dd, so "12.03.2024" becomes "2024-03-12" there.
constexpr const char* kDue = "12.03.2024";

// Builds one settings line of 21 tab-separated columns. Only columns 0, 8, 9 and 19 are filled
// (table, confirmation field, confirmation expression, last-use expression), and the other 17 stay
// empty, so the line always holds 20 tabs. For example, "Mitglieder" is followed by eight tabs
// before "Eingezogen".
std::string Setting(const std::string& table, const std::string& confirmationField,
                    const std::string& confirmation, const std::string& lastUse) {
    std::vector<std::string> f(21);
    f[0] = table;
    f[8] = confirmationField;
    f[9] = confirmation;
    f[19] = lastUse;
    std::string line;
    // A tab goes before every column but the first, so empty columns still keep their positions.
    for (size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + f[i];
    return line;
}

// Fixture run once per engine. Each test starts with the two source tables and their settings
// property. Tests that loop over cases call SetUp and TearDown themselves, so every case sees a
// fresh database.
class Returns : public hostdb::test::HostFixture {
protected:
    kmdta::test::FixedClock clock_;  // Tuesday, 5 March 2024

    // Both settings name Mitglieder->LetzterEinzug as the last-use expression, the invoice table's
    // setting included.
    void SetUp() override {
        HostFixture::SetUp();
        // The member table carries every field that Collect reads: payer, fee, account, mandate,
        // signature date and last use. It also has Eingezogen, the text field that holds a run's
        // confirmation.
        hostdb::AddTable(*app_, "Mitglieder",
                         {{"Name", "text", ""},
                          {"Beitrag", "currency", "0"},
                          {"IBAN", "text", ""},
                          {"BIC", "text", ""},
                          {"Mandat", "text", ""},
                          {"Unterschrift", "date", ""},
                          {"LetzterEinzug", "date", ""},
                          {"Eingezogen", "text", ""}});
        // Bezahlt is what a return has to take back on an invoice when no payments table exists.
        // Lastschrift holds the invoice's confirmation.
        hostdb::AddTable(*app_, "Rechnungen",
                         {{"Nummer", "text", ""},
                          {"Betrag", "currency", "0"},
                          {"Bezahlt", "currency", "0"},
                          {"Lastschrift", "text", ""}});
        // For members the confirmation is the literal text "eingezogen" in Eingezogen. Transmitted
        // writes exactly this value, and a recorded return is expected to empty it.
        Table("Mitglieder")
            ->GetProperties()
            .Add("KMDTA_SettingXML", Setting("Mitglieder", "Eingezogen", "\"eingezogen\"",
                                             "Mitglieder->LetzterEinzug"));
        // For invoices the confirmation is the literal text "Lastschrift" in the field of the same
        // name.
        Table("Rechnungen")
            ->GetProperties()
            .Add("KMDTA_SettingXML", Setting("Rechnungen", "Lastschrift", "\"Lastschrift\"",
                                             "Mitglieder->LetzterEinzug"));
    }

    // Only name and mandate vary between members. Fee 60,00, account and signature date are the
    // same for all, so two members may share a mandate, as the ambiguity test needs. Returns the
    // new record's oid so tests can find it again.
    std::string Member(const std::string& name, const std::string& mandate) {
        auto t = Table("Mitglieder");
        t->SetRecord(t->DefaultRecord());
        auto& f = t->GetFields();
        f.Item("Name").SetValue(name);
        f.Item("Beitrag").SetValue("60,00");
        f.Item("IBAN").SetValue("DE02120300000000202051");
        f.Item("BIC").SetValue("BYLADEM1001");
        f.Item("Mandat").SetValue(mandate);
        f.Item("Unterschrift").SetValue("10.01.2023");
        t->Insert();
        return t->Oid();
    }

    // What a run leaves of a transmitted debit: its archive row and the confirmation in its
    // source record. Returns the end-to-end id.
    std::string Transmitted(const std::string& table, const std::string& sourceOid,
                            const std::string& payer, const std::string& mandate,
                            const std::string& amount, const std::string& due = kDue) {
        // The counter is static, so it runs on across all tests and engines in the process and
        // every end-to-end id stays unique. The first call gives "E2E1" followed by 29 zeros, and
        // from the tenth call on the id is one character longer.
        static int n = 0;
        std::string e2e = "E2E" + std::to_string(++n) + "00000000000000000000000000000";
        // The archive row carries what matching can use: end-to-end id, mandate, amount, due date
        // and the DupCheck key built from the source oid.
        auto a = Table("KMDTA_LastschriftenArchiv");
        a->SetRecord(a->DefaultRecord());
        auto& f = a->GetFields();
        const std::pair<const char*, std::string> values[] = {
            {"ZAHLER", payer},
            {"BETRAG", amount},
            {"ERSTZEILE", "Beitrag 2024"},
            {"HerkunftsTabelle", table},
            {"DupCheck", sourceOid + "/L/" + Variant(due).ToDate().Format("yyyy-MM-dd")},
            {"Ausfuehrungsdatum", due},
            {"Mandat", mandate},
            {"ZahlungsinstrumenteKz", "L"},
            {"EndToEndId", e2e},
        };
        // The amount goes in as given, in the comma form such as "60,00", while return files carry
        // it as "60.00".
        for (const auto& [name, value] : values) f.Item(name).SetValue(Variant(value));
        a->Insert();
        // The source record is marked as a run marks it, so a recorded return has a confirmation
        // to take back.
        auto s = Table(table);
        // EXPECT rather than ASSERT: a missing oid is reported, but the write still goes ahead on
        // whatever record is current.
        EXPECT_TRUE(s->FindOid(sourceOid));
        s->GetFields()
            .Item(table == "Rechnungen" ? "Lastschrift" : "Eingezogen")
            .SetValue(Variant(table == "Rechnungen" ? "Lastschrift" : "eingezogen"));
        // Invoices are also booked as paid with the full amount, so a return has a payment to
        // reverse.
        if (table == "Rechnungen") s->GetFields().Item("Bezahlt").SetValue(Variant(amount));
        s->Write();
        return e2e;
    }

    // Writes into the fixture's folder and returns the full path. The same name overwrites the
    // earlier file.
    std::string File(const std::string& name, const std::string& text) {
        std::string path = (dir_ / name).string();
        WriteText(path, text);
        return path;
    }

    // A notification of version 08, checked against its schema.
    std::string Notification(const std::vector<CamtReturn>& returns,
                             const std::string& name = "camt054.xml") {
        const std::string xml = Camt(CamtKind::Notification, "08", returns);
        // An EXPECT only, so a file that fails its schema is still written and processed, and the
        // test goes on.
        EXPECT_EQ(SchemaErrors(xml, SchemaFile(CamtKind::Notification, "08")), "");
        return File(name, xml);
    }

    Result Process(const std::vector<std::string>& files) { return ProcessReturns(Db(), files); }

    // Positions on the record by oid and reads the field as text, e.g. currency as "80,00" and an
    // emptied text field as "".
    std::string Field(const std::string& table, const std::string& oid, const std::string& f) {
        auto t = Table(table);
        EXPECT_TRUE(t->FindOid(oid));
        return t->GetFields().Item(f).Value().ToText();
    }

    // Walks the table from top to end, one text per record. Tests compare it against insertion
    // order.
    std::vector<std::string> Column(const std::string& table, const std::string& field) {
        auto t = Table(table);
        std::vector<std::string> out;
        for (t->GoTop(); !t->Eof(); t->Skip())
            out.push_back(t->GetFields().Item(field).Value().ToText());
        return out;
    }

    // Collects from the member table with fixed expressions. The payer, fee, account, mandate and
    // date fields come from the record, and type and status are constant literals.
    hostdb::collect::Result Collect(const std::string& date, bool returnedOnly) {
        hostdb::collect::Expressions e;
        e.table = "Mitglieder";
        e.zahler = "Mitglieder->Name";
        e.betrag = "Mitglieder->Beitrag";
        e.ersteZeile = "\"Beitrag 2024\"";
        e.zweitZeile = "\"\"";
        e.iban = "Mitglieder->IBAN";
        e.bic = "Mitglieder->BIC";
        e.mandat = "Mitglieder->Mandat";
        e.art = "\"CORE\"";
        e.typ = "\"RCUR\"";
        e.status = "\"aktiv\"";
        e.unterschrift = "Mitglieder->Unterschrift";
        e.startdatum = "Mitglieder->Unterschrift";
        e.letzteVerwendung = "Mitglieder->LetzterEinzug";
        // The date is wrapped in # as a date literal, e.g. "#26.03.2024#".
        e.ausfuehrungsdatum = "#" + date + "#";
        hostdb::collect::Options o;
        // With returnedOnly set, the tests expect a member without a recorded return, like Carl,
        // not to be collected.
        o.returnedOnly = returnedOnly;
        return hostdb::collect::Collect(Db(), e, o);
    }
};

// Returns for several reasons, a charge, a line that matches nothing and a credit that is no
// return, in each kind and version of file.
TEST_P(Returns, EveryKindAndVersionIsReadMatchedAndRecorded) {
    struct Case {
        CamtKind kind;
        const char* version;
        const char* name;
    };
    // Both kinds of file, each in versions 02 and 08. The name is also what the result reports as
    // the file's kind.
    const Case cases[] = {
        {CamtKind::Notification, "02", "camt.054.001.02"},
        {CamtKind::Notification, "08", "camt.054.001.08"},
        {CamtKind::Statement, "02", "camt.053.001.02"},
        {CamtKind::Statement, "08", "camt.053.001.08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs in addition to the framework's own SetUp before the test body. The matching
        // TearDown closes each case.
        SetUp();  // a fresh database per case
        const std::string anna = Member("Anna", "M-1");
        const std::string bert = Member("Bert", "M-2");
        // Only Anna's end-to-end id is kept. Bert's line in the file has none, so his return must
        // be found by mandate, amount and due date.
        const std::string e2eAnna = Transmitted("Mitglieder", anna, "Anna", "M-1", "60,00");
        Transmitted("Mitglieder", bert, "Bert", "M-2", "45,50");
        // Three return lines: Anna's with a charge of 3.00, Bert's without an id, and one for
        // mandate M-9, which has no archive row.
        const std::string xml = Camt(c.kind, c.version,
                                     {{e2eAnna, "M-1", "60.00", "AM04", "3.00"},
                                      // no end-to-end id: by mandate, amount and due date
                                      {"", "M-2", "45.50", "MD06"},
                                      {"NOTPROVIDED", "M-9", "12.00", "AC04"}},
                                     true);
        ASSERT_EQ(SchemaErrors(xml, SchemaFile(c.kind, c.version)), "");
        const auto r = Process({File(std::string(c.name) + ".xml", xml)});

        ASSERT_EQ(r.files.size(), 1u);
        EXPECT_EQ(r.files[0].kind, c.name);
        // Four entries are counted, but only three become lines: the entry that is no return
        // yields no line.
        EXPECT_EQ(r.files[0].entries, 4);
        EXPECT_FALSE(r.Failed());
        ASSERT_EQ(r.lines.size(), 3u);
        EXPECT_EQ(r.lines[0].outcome, Outcome::Recorded);
        EXPECT_TRUE(r.lines[0].byEndToEndId);
        EXPECT_EQ(r.lines[1].outcome, Outcome::Recorded);
        EXPECT_FALSE(r.lines[1].byEndToEndId);
        // The unmatched line stays in the result with the debtor name from the file, a name not
        // passed to Camt here.
        EXPECT_EQ(r.lines[2].outcome, Outcome::Unmatched);
        EXPECT_EQ(r.lines[2].line.debtor, "Max Mustermann");

        // The returns table gets one row per recorded line, in file order. The unmatched line adds
        // none.
        EXPECT_EQ(Column(hostdb::returns::kTable, "ZAHLER"),
                  (std::vector<std::string>{"Anna", "Bert"}));
        EXPECT_EQ(Column(hostdb::returns::kTable, "Grund"),
                  (std::vector<std::string>{"AM04", "MD06"}));
        EXPECT_EQ(Column(hostdb::returns::kTable, "GrundText"),
                  (std::vector<std::string>{"Deckung nicht ausreichend",
                                            "Erstattung auf Verlangen des Zahlungspflichtigen"}));
        // AM04 leads to collecting again, while MD06 ends the mandate.
        EXPECT_EQ(Column(hostdb::returns::kTable, "Folge"),
                  (std::vector<std::string>{hostdb::returns::kCollectAgain,
                                            hostdb::returns::kMandateEnded}));
        // The ISO charge "3.00" is stored as 3,00. A line without a charge gets 0,00.
        EXPECT_EQ(Column(hostdb::returns::kTable, "Gebuehren"),
                  (std::vector<std::string>{"3,00", "0,00"}));
        // Both rows get the same date, which is neither the due date 12.03.2024 nor the clock's
        // date.
        EXPECT_EQ(Column(hostdb::returns::kTable, "Datum"),
                  (std::vector<std::string>{"14.03.2024", "14.03.2024"}));
        // The source oid and the mandate oid are both the member, since the mandate lives in the
        // member record.
        EXPECT_EQ(Column(hostdb::returns::kTable, "HerkunftsOid"),
                  (std::vector<std::string>{anna, bert}));
        EXPECT_EQ(Column(hostdb::returns::kTable, "MandatOid"),
                  (std::vector<std::string>{anna, bert}));
        // The run's confirmation is taken back in both source records.
        EXPECT_EQ(Field("Mitglieder", anna, "Eingezogen"), "");
        EXPECT_EQ(Field("Mitglieder", bert, "Eingezogen"), "");
        TearDown();
    }
}

TEST_P(Returns, AnInvoiceBookedAsPaidIsOpenAgain) {
    // Covers both ways of undoing a payment: with a payments table and with the Bezahlt field
    // only.
    for (const bool paymentsTable : {true, false}) {
        SCOPED_TRACE(paymentsTable ? "with Rechnungszahlungen" : "Bezahlt only");
        SetUp();
        // The payments table exists only in the first case and is added before the invoice.
        if (paymentsTable)
            hostdb::AddTable(*app_, "Rechnungszahlungen",
                             {{"Datum", "date", ""},
                              {"Betrag", "currency", "0"},
                              {"Zahldatum", "date", ""},
                              {"Zahlungsart", "text", ""}});
        auto t = Table("Rechnungen");
        t->SetRecord(t->DefaultRecord());
        t->GetFields().Item("Nummer").SetValue(Variant("R-7"));
        t->Insert();
        const std::string invoice = t->Oid();
        // Leaves Bezahlt at 80,00 and Lastschrift confirmed, which is the state a return must
        // undo.
        const std::string e2e = Transmitted("Rechnungen", invoice, "Anna", "M-1", "80,00");
        const auto r = Process({Notification({{e2e, "M-1", "80.00", "AM04"}})});
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(r.lines[0].outcome, Outcome::Recorded);
        EXPECT_EQ(Field("Rechnungen", invoice, "Lastschrift"), "");
        if (paymentsTable) {
            // With a payments table, the return is booked as a negative payment row instead of
            // changing Bezahlt.
            EXPECT_EQ(Field("Rechnungen", invoice, "Bezahlt"), "80,00");  // never touched
            EXPECT_EQ(Column("Rechnungszahlungen", "Betrag"), std::vector<std::string>{"-80,00"});
            EXPECT_EQ(Column("Rechnungszahlungen", "Zahlungsart"),
                      std::vector<std::string>{"Rücklastschrift"});
        } else {
            // Without a payments table, Bezahlt itself goes back to 0,00.
            EXPECT_EQ(Field("Rechnungen", invoice, "Bezahlt"), "0,00");
        }
        TearDown();
    }
}

TEST_P(Returns, ReadingTheSameFileTwiceChangesNothing) {
    hostdb::AddTable(*app_, "Rechnungszahlungen",
                     {{"Datum", "date", ""},
                      {"Betrag", "currency", "0"},
                      {"Zahldatum", "date", ""},
                      {"Zahlungsart", "text", ""}});
    auto t = Table("Rechnungen");
    t->SetRecord(t->DefaultRecord());
    t->Insert();
    const std::string e2e = Transmitted("Rechnungen", t->Oid(), "Anna", "M-1", "80,00");
    // MS03 with a charge of 2.50, written with an explicit end-to-end id.
    const std::string file = Notification({{e2e, "M-1", "80.00", "MS03", "2.50"}});
    ASSERT_EQ(Process({file}).lines.at(0).outcome, Outcome::Recorded);
    // A run confirms the invoice again meanwhile: a second reading must not undo it again.
    ASSERT_TRUE(t->FindOid(t->Oid()));
    // "wieder" marks a confirmation written after the first reading. A second reading must leave
    // it in place.
    t->GetFields().Item("Lastschrift").SetValue(Variant("wieder"));
    t->Write();

    const auto again = Process({file});
    ASSERT_EQ(again.lines.size(), 1u);
    // The second reading reports the line as already recorded and adds neither a returns row nor a
    // payment row.
    EXPECT_EQ(again.lines[0].outcome, Outcome::AlreadyRecorded);
    EXPECT_EQ(Column(hostdb::returns::kTable, "Grund").size(), 1u);
    EXPECT_EQ(Column("Rechnungszahlungen", "Betrag").size(), 1u);
    EXPECT_EQ(Field("Rechnungen", t->Oid(), "Lastschrift"), "wieder");
}

TEST_P(Returns, TwoEntriesThatFitAreNeitherGuessed) {
    // Two members share mandate M-1, and both get debits with the same amount and due date.
    const std::string anna = Member("Anna", "M-1");
    const std::string other = Member("Anna zwei", "M-1");
    Transmitted("Mitglieder", anna, "Anna", "M-1", "60,00");
    Transmitted("Mitglieder", other, "Anna", "M-1", "60,00");
    // Without an end-to-end id the line fits both archive rows.
    const auto r = Process({Notification({{"", "M-1", "60.00", "MD01"}})});
    ASSERT_EQ(r.lines.size(), 1u);
    // Ambiguous writes nothing: no returns row, and both confirmations are kept.
    EXPECT_EQ(r.lines[0].outcome, Outcome::Ambiguous);
    EXPECT_TRUE(Column(hostdb::returns::kTable, "Grund").empty());
    EXPECT_EQ(Field("Mitglieder", anna, "Eingezogen"), "eingezogen");
    EXPECT_EQ(Field("Mitglieder", other, "Eingezogen"), "eingezogen");
    // The report lists it among the open items.
    const std::string html = ReportHtml(r);
    EXPECT_NE(html.find("Offene Posten"), std::string::npos);
    EXPECT_NE(html.find("nicht eindeutig"), std::string::npos) << html;
}

TEST_P(Returns, AFileThatIsNoCamtIsRefusedAndTheOthersAreRead) {
    const std::string anna = Member("Anna", "M-1");
    const std::string e2e = Transmitted("Mitglieder", anna, "Anna", "M-1", "60,00");
    const std::string good = Notification({{e2e, "M-1", "60.00", "AM04"}});
    // Cutting the valid text at half leaves it unclosed, so it can't be read as XML at all.
    std::string cut = Camt(CamtKind::Notification, "08", {{e2e, "M-1", "60.00", "AM04"}});
    cut.resize(cut.size() / 2);
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Each bad file has a substring its error must contain. The camt.052 message names the file's
    // namespace.
    const Case cases[] = {
        {"damaged.xml", cut, "ist beschädigt oder kein XML"},
        {"text.csv", "Datum;Betrag\n", "ist beschädigt oder kein XML"},
        {"pain.xml", "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.008.001.08\"/>",
         "ist keine Bankbenachrichtigung (camt.054) und kein Kontoauszug (camt.053)"},
        {"camt052.xml", "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"/>",
         "Format urn:iso:std:iso:20022:tech:xsd:camt.052.001.08"},
    };
    std::vector<std::string> files;
    for (const auto& c : cases) files.push_back(File(c.name, c.text));
    // The good file comes last, to show that earlier refusals don't stop it.
    files.push_back(good);
    const auto r = Process(files);
    // One file result per input, in the order given.
    ASSERT_EQ(r.files.size(), std::size(cases) + 1);
    // Failed holds as soon as any file was refused, even though the good file's line was recorded.
    EXPECT_TRUE(r.Failed());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NE(r.files[i].error.find(cases[i].message), std::string::npos)
            << cases[i].name << ": " << r.files[i].error;
    EXPECT_EQ(r.files.back().error, "");
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].outcome, Outcome::Recorded);
}

// The next collection: an ended mandate is skipped with its reason; a debit that may be
// collected again is, on a new due date, with the charges as an entry of their own when
// the setting says so.
TEST_P(Returns, TheNextCollectionSkipsTheEndedMandateAndCollectsTheOtherAgain) {
    for (const bool charges : {false, true}) {
        SCOPED_TRACE(charges ? "charges collected" : "charges not collected");
        SetUp();
        // The charges setting is a database property with the text "True". Without it, no charge
        // entry is created.
        if (charges) Db().GetProperties().Add(hostdb::returns::kChargesSetting, Variant("True"));
        const std::string anna = Member("Anna", "M-1");
        const std::string bert = Member("Bert", "M-2");
        // Carl has no transmitted debit and so no return.
        Member("Carl", "M-3");
        const std::string e2eAnna = Transmitted("Mitglieder", anna, "Anna", "M-1", "60,00");
        const std::string e2eBert = Transmitted("Mitglieder", bert, "Bert", "M-2", "60,00");
        // AM04 with a charge for Anna, MS02 without a charge for Bert.
        ASSERT_FALSE(Process({Notification({{e2eAnna, "M-1", "60.00", "AM04", "3.00"},
                                            {e2eBert, "M-2", "60.00", "MS02"}})})
                         .Failed());

        const auto r = Collect("26.03.2024", true);
        EXPECT_EQ(r.collected, 1);  // Anna only: Carl had no return, Bert's mandate ended
        EXPECT_EQ(r.recollected, 1);
        // The charge counts as an entry of its own, apart from collected and recollected.
        EXPECT_EQ(r.charges, charges ? 1 : 0);
        ASSERT_EQ(r.skipped.size(), 1u);
        EXPECT_EQ(r.skipped[0].oid, bert);
        EXPECT_NE(r.skipped[0].reason.find("Das Mandat M-2 gilt nicht mehr"), std::string::npos)
            << r.skipped[0].reason;
        EXPECT_NE(r.skipped[0].reason.find("MS02"), std::string::npos);
        // Anna's debit comes first, and the 3,00 charge row follows only when the setting is on.
        EXPECT_EQ(Column("KMDTA_Lastschriften", "BETRAG"),
                  charges ? (std::vector<std::string>{"60,00", "3,00"})
                          : std::vector<std::string>{"60,00"});
        // The new debit takes the due date passed to Collect, not the one of the returned debit.
        EXPECT_EQ(Column("KMDTA_Lastschriften", "Ausfuehrungsdatum").front(), "26.03.2024");
        if (charges) {
            EXPECT_EQ(Column("KMDTA_Lastschriften", "ERSTZEILE").back(),
                      "Gebühr Rücklastschrift AM04");
        }
        // Only the returns row that was collected again is stamped. Bert's row stays empty.
        EXPECT_EQ(Column(hostdb::returns::kTable, "ErneutUebernommen"),
                  (std::vector<std::string>{"26.03.2024", ""}));

        // Collected again once only; a new mandate reference lifts the block.
        EXPECT_EQ(Collect("26.03.2024", true).collected, 0);
        auto t = Table("Mitglieder");
        ASSERT_TRUE(t->FindOid(bert));
        // With a new mandate reference, Bert is no longer blocked by the return on M-2, and the
        // next collection takes him.
        t->GetFields().Item("Mandat").SetValue(Variant("M-2-NEU"));
        t->Write();
        EXPECT_EQ(Collect("26.03.2024", true).collected, 1);
        TearDown();
    }
}

TEST(ReturnAmounts, IsoAmountsAreReadWithAPointAndNothingElse) {
    // Parsed amounts are scaled by 10000, e.g. "60.00" gives 600000 and "0.01" gives 100. Up to
    // four decimals are accepted, so "1.23456" is refused. A comma, a sign, an empty text, a
    // second point or a trailing point are refused as well.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"60.00", 600000},
        {"1200.5", 12005000},
        {"100.000", 1000000},
        {"7", 70000},
        {"0.01", 100},
        {"12,50", std::nullopt},
        {"", std::nullopt},
        {"1.2.3", std::nullopt},
        {"-5.00", std::nullopt},
        {"5.", std::nullopt},
        {"1.23456", std::nullopt},
    };
    for (const auto& [text, scaled] : cases) {
        const auto got = ParseIsoAmount(text);
        EXPECT_EQ(got.has_value(), scaled.has_value()) << text;
        if (got && scaled) {
            EXPECT_EQ(got->scaled, *scaled) << text;
        }
    }
}

// Runs every Returns test once per engine, with EngineName naming each instance.
INSTANTIATE_TEST_SUITE_P(Engines, Returns, kmdta::test::kAllEngines, kmdta::test::EngineName);

}  // namespace
}  // namespace hostreturns::test
