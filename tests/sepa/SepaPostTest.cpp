// What happens to accepted entries: backup and archive rows, the mandate's last-use date,
// confirmations and invoice bookings, the error log; and the way back by recovery.
#include <filesystem>

#include "SepaFixture.h"

namespace kmdta::test {
namespace {

using host::Date;

// Adds nothing to SepaFixture; each test uses its database, run, recovery and row helpers.
class SepaPost : public SepaFixture {};

// Before the run the backup holds one L row and one G row; only the row of the instrument being
// run is replaced.
TEST_P(SepaPost, BackupAndArchiveRowsAndTheBackupOfTheOtherInstrument) {
    // An older backup row of each instrument; the one of this instrument goes.
    auto sik = Table("KMDTA_LastschriftenSicherung");
    // ZahlungsinstrumenteKz marks the instrument: L for debits, G for credit transfers.
    Insert(*sik,
           {{"ZAHLER", host::Variant("alt L")}, {"ZahlungsinstrumenteKz", host::Variant("L")}});
    Insert(*sik,
           {{"ZAHLER", host::Variant("alt G")}, {"ZahlungsinstrumenteKz", host::Variant("G")}});
    // Added without fields; the fixture's defaults give the mandate reference "M-1" checked in the
    // archive below.
    const auto ids = AddDebit({});
    // The same key archived before keeps its old row.
    const auto again = AddDebit({.vorname = "Bernd"});
    // The older archive row carries the DupCheck key built from the second debit's source plus
    // "/R-1". The archive must then keep this row instead of adding a second one.
    Insert(*Table("KMDTA_LastschriftenArchiv"), {{"DupCheck", host::Variant(again.source + "/R-1")},
                                                 {"ZAHLER", host::Variant("früher")}});
    // The row is read before Run, because an accepted entry is removed from the list.
    const auto entry = RowOf("KMDTA_Lastschriften", ids.entry);

    Run();

    // Three rows: the kept G row first, then both debits of this run. The old L row is gone.
    const auto backup = Rows("KMDTA_LastschriftenSicherung");
    ASSERT_EQ(backup.size(), 3u);
    EXPECT_EQ(backup[0].at("ZAHLER"), "alt G");
    // backup[1] is the first debit, compared field by field with the entry as it stood before the
    // run.
    for (const char* f :
         {"ZAHLER", "WAEHRUNG", "BETRAG", "ERSTZEILE", "ZWEITZEILE", "HerkunftsTabelle", "DupCheck",
          "IBAN", "SWIFTBIC", "Ausfuehrungsdatum", "Lastschriftfolge", "Lastschriftart", "Mandat",
          "Unterschrift", "MandatTabelle", "MandatOid", "ZahlungsinstrumenteKz"})
        EXPECT_EQ(backup[1].at(f), entry.at(f)) << f;
    // BLZ stays empty, in the backup as in the archive below.
    EXPECT_EQ(backup[1].at("BLZ"), "");

    const auto archive = Rows("KMDTA_LastschriftenArchiv");
    // Two rows: the older row with the duplicate key, and the first debit. The second debit adds
    // nothing here although it is in the backup.
    ASSERT_EQ(archive.size(), 2u);
    EXPECT_EQ(archive[0].at("ZAHLER"), "früher");
    EXPECT_EQ(archive[1].at("DupCheck"), entry.at("DupCheck"));
    EXPECT_EQ(archive[1].at("Mandat"), "M-1");
    // The mandate record is archived, so that the next collection finds the mandate's last
    // debit; what changed of the mandate stays in the backup.
    EXPECT_EQ(archive[1].at("MandatOid"), entry.at("MandatOid"));
    EXPECT_EQ(archive[1].at("MandatTabelle"), entry.at("MandatTabelle"));
    EXPECT_EQ(archive[1].at("BLZ"), "");
}

// Both sources get the due date as last use and today's confirmation text; only the invoice is
// booked as a payment.
TEST_P(SepaPost, MandateDateConfirmationAndInvoiceBooking) {
    // 1 March 2030 is a Friday, a working day far ahead, so the due date is kept unchanged.
    const Date due = Date::FromParts(2030, 3, 1);
    const auto invoice = AddDebit({.cents = 1250, .datum = due});
    const auto member = AddDebit({.datum = due, .source = "Mitglieder"});
    Run();

    // Dates come back as dd.mm.yyyy text.
    EXPECT_EQ(RowOf("Adressen", invoice.address).at("LetzteVerwendung"), "01.03.2030");
    EXPECT_EQ(RowOf("Mitglieder", member.source).at("LetzterEinzug"), "01.03.2030");
    // kDay is today in the same dd.mm.yyyy form that the confirmation texts use.
    const std::string today = FixedClock::kDay;
    EXPECT_EQ(RowOf("Rechnungen", invoice.source).at("Lastschrift"), "Lastschrift vom " + today);
    EXPECT_EQ(RowOf("Mitglieder", member.source).at("BeitragEingezogen"), "eingezogen am " + today);

    // One payment: the member debit books none.
    const auto payments = Rows("Rechnungszahlungen");
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].at("Datum"), "01.03.2030");
    EXPECT_EQ(payments[0].at("Zahldatum"), "01.03.2030");
    // 1250 cents give "12,50" with a decimal comma.
    EXPECT_EQ(payments[0].at("Betrag"), "12,50");
    EXPECT_EQ(payments[0].at("Zahlungsart"), "Lastschrift");
    // Bezahlt stays 0,00 because the booking goes into the payment table.
    EXPECT_EQ(RowOf("Rechnungen", invoice.source).at("Bezahlt"), "0,00");
}

TEST_P(SepaPost, WithoutRechnungszahlungenTheInvoiceIsMarkedPaid) {
    // A database whose invoices have no payment table: a fresh one without it.
    TearDown();
    NewDatabase("sepa-nopay");
    // When the engine under test skips this database, the test ends here.
    if (IsSkipped()) return;
    hostdb::AddTable(*app_, "Adressen",
                     {{"Name", "text", ""},
                      {"Vorname", "text", ""},
                      {"Strasse", "text", ""},
                      {"PLZ", "text", ""},
                      {"Ort", "text", ""},
                      {"Land", "text", "DE"},
                      {"Kontoinhaber", "text", ""},
                      {"IBAN", "text", ""},
                      {"BIC", "text", ""},
                      {"Mandat", "text", ""},
                      {"LetzteVerwendung", "date", ""}});
    hostdb::AddTable(*app_, "Rechnungen",
                     {{"Nummer", "text", ""},
                      {"AdresseOid", "text", ""},
                      {"Betrag", "currency", "0"},
                      {"Bezahlt", "currency", "0"},
                      {"Lastschrift", "text", ""}});
    // The demo's settings need the demo's tables; here only the invoice setting matters.
    hostdb::AddTable(*app_, "Mitglieder",
                     {{"Name", "text", ""},
                      {"Beitrag", "currency", "0"},
                      {"LetzterEinzug", "date", ""},
                      {"BeitragEingezogen", "text", ""}});
    hostdb::AddTable(
        *app_, "Erstattungen",
        {{"AdresseOid", "text", ""}, {"Betrag", "currency", "0"}, {"Ausgezahlt", "text", ""}});
    // Written after the tables, since the settings refer to them.
    demo::WriteDemoSettings(*app_);
    demo::WriteDemoBankData(dir_.string());
    UseScriptedUI();

    // Inserted first, so it is row 0 when the rows are read at the end.
    Insert(*Table("Rechnungen"), {});  // an unrelated invoice keeps its value
    const auto invoice = AddDebit({.cents = 4711});
    // Bezahlt is preset to 3. The expected 47,11 for 4711 cents shows the booking sets the full
    // amount instead of adding to 3.
    Table("Rechnungen")->FindOid(invoice.source, 0);
    Table("Rechnungen")->GetFields().Item("Bezahlt").SetValue(host::Variant(3.0));
    Table("Rechnungen")->Write(0);
    Run();
    EXPECT_EQ(RowOf("Rechnungen", invoice.source).at("Bezahlt"), "47,11");
    // The other invoice keeps 0,00, so the booking touches only the debited invoice.
    EXPECT_EQ(Rows("Rechnungen")[0].at("Bezahlt"), "0,00");
}

TEST_P(SepaPost, LogLinesWhenLoggingIsOn) {
    // Level 1 writes a line for each failed step into a daily error file.
    Db().GetPrivateProperties().Add("KMDTA_LogLevel", host::Variant("1"));
    // A confirmation expression with a syntax error; its record is written all the same.
    auto rechnungen = Table("Rechnungen");
    // The confirmation expression is held as text inside the table's setting XML. Replacing it
    // with an unterminated string makes it fail to parse.
    std::string setting = rechnungen->GetProperties().Item("KMDTA_SettingXML").Value().ToText();
    const std::string good = "\"Lastschrift vom \" & Format(Date(), \"dd.mm.yyyy\")";
    setting.replace(setting.find(good), good.size(), "\"offen");
    rechnungen->GetProperties().Item("KMDTA_SettingXML").SetValue(host::Variant(setting));
    // This debit's confirmation fails twice, at request creation and at evaluation, which gives
    // the first two log lines.
    const auto ids = AddDebit({});
    // A mandate record that is gone.
    const auto gone = AddDebit({.vorname = "Bernd", .source = "Mitglieder"});
    Table("Mitglieder")->FindOid(gone.source, 0);
    Table("Mitglieder")->Delete(1);

    Run();
    // The file name carries today's date, 2024_03_05.
    const auto logFile = dir_ / "Logs" / "KMDTA" / "KMDTA_Fehler2024_03_05.txt";
    const std::string log = Read(logFile);
    // Each line starts with CRLF. The invoice lines carry the payer's name, the lines of the
    // missing record do not.
    EXPECT_EQ(log,
              "\r\nAnna Becker/SetConfirmationField:  Set prq = "
              "gDB.Parser.CreateRequest(arConfirmations(i).sPrq)  fehlgeschlagen\r\n"
              "\r\nAnna Becker/SetConfirmationField:  "
              "tblAny.Fields(arConfirmations(i).sField).Value = prq.Evaluate   fehlgeschlagen\r\n"
              "\r\nSetLastExecutionDate: If tblAny.FindOid(sSuchOid) fehlgeschlagen\r\n"
              "\r\nSetConfirmationField:  If tblAny.FindOid(sSuchOid)  fehlgeschlagen\r\n");
    // The invoice is booked regardless.
    EXPECT_EQ(Rows("Rechnungszahlungen").size(), 1u);
    (void)ids;
}

// Run() covers debits only, so of the three entries the G transfer stays in the list.
TEST_P(SepaPost, RecoveryPutsTheLastRunBackAfterAsking) {
    AddDebit({});
    AddDebit({.vorname = "Bernd"});
    AddDebit({.kz = "G"});
    Run();
    ASSERT_EQ(Rows("KMDTA_Lastschriften").size(), 1u);

    // Cleared, so the question is the only message counted.
    ui_->messages.clear();
    // Answering No leaves the list as it was, and Recover returns false.
    ui_->QueueAnswer(host::answer::No);
    EXPECT_FALSE(Recover());
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text,
              "Möchten Sie die letzten Lastschriftdaten aus der Sicherung wiederherstellen?");
    EXPECT_EQ(ui_->messages[0].flags, host::mb::Exclamation | host::mb::YesNo);
    EXPECT_EQ(ui_->messages[0].title, "Wiederherstellen der Daten");
    EXPECT_EQ(Rows("KMDTA_Lastschriften").size(), 1u);

    // Yes restores the two debits beside the remaining transfer, which makes three rows. The
    // backup keeps its two rows.
    ui_->QueueAnswer(host::answer::Yes);
    EXPECT_TRUE(Recover());
    const auto list = Rows("KMDTA_Lastschriften");
    ASSERT_EQ(list.size(), 3u);
    // list[1] is the first restored debit, with an empty BLZ and its mandate table.
    EXPECT_EQ(list[1].at("ZAHLER"), "Anna Becker");
    EXPECT_EQ(list[1].at("BLZ"), "");
    EXPECT_EQ(list[1].at("MandatTabelle"), "Adressen");
    EXPECT_EQ(Rows("KMDTA_LastschriftenSicherung").size(), 2u);

    // Twice: the restored entries block it.
    ui_->messages.clear();
    // No answer is queued: the restored entries in the list make Recover decline before asking.
    EXPECT_FALSE(Recover());
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text,
              "Es sind bereits neue Datensätze für den Lastschrifteneinzug vorgesehen\r\n"
              "Die Wiederherstellung der letzten Lastschriften aus der Sicherung\r\n"
              "wird daher nicht durchgeführt.");
    EXPECT_EQ(ui_->messages[0].flags, host::mb::Exclamation);

    // Credit transfers: the backup holds none, whatever the list holds of debits.
    ui_->messages.clear();
    Table("KMDTA_Lastschriften")->GoTop(0);
    // Removes every transfer, so only debits remain in the list.
    auto prq = Db().GetParser().CreateRequest("KMDTA_Lastschriften->ZahlungsinstrumenteKz = \"G\"");
    Table("KMDTA_Lastschriften")->DeleteRecords(*prq, 0);
    // Instrument 1, the transfers: their backup is empty, so Recover declines whatever debits are
    // listed.
    EXPECT_FALSE(Recover(1));
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text,
              "Die Überweisungen-Sicherung ist noch leer.\r\n"
              "Eine Wiederherstellung aus der Sicherung ist daher nicht möglich.");
}

INSTANTIATE_TEST_SUITE_P(Engines, SepaPost, kAllEngines, EngineName);

}  // namespace
}  // namespace kmdta::test
