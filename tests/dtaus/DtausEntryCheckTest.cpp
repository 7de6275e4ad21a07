// Only what a DTAUS file can carry: the run refuses a list with credit transfers, SEPA
// entries without bank code and account, bank codes or account numbers the records cannot
// hold and amounts that are no whole cents, before anything is written, deleted or moved.
#include "dtaus/CInkasso.h"
#include "dtaus/DtausFixture.h"

namespace kmdta::test {
namespace {

// Adds to the shared DTAUS fixture a one-call run and a way to give an entry its payment
// instrument, which `AddEntry` does not set.
class DtausEntryCheck : public DtausFixture {
protected:
    // Each call builds its own `CInkasso` and returns only whether the run reports itself
    // completed. Files, tables, printouts and messages are checked separately through the fixture.
    bool Run() {
        CInkasso inkasso;
        inkasso.Inkasso2();
        return inkasso.Completed();
    }
    // An entry of the given payment instrument ("L", "G" or empty).
    void AddWithKz(const Entry& e, const std::string& kz) {
        AddEntry(e);
        // The entry is inserted first and then looked up again by payer name, so that
        // `ZahlungsinstrumenteKz` can be set on the stored record.
        auto t = Tbl("KMDTA_Lastschriften");
        t->SetIndex("");
        for (t->GoTop(0); !t->Eof(); t->Skip(1, 0)) {
            // Every record with this payer gets the instrument, so each payer name should be
            // unique within a test; otherwise the fixture's own entries of the same name would
            // change too.
            if (t->GetFields().Item("ZAHLER").Value().ToText() != e.zahler) continue;
            // The record is read before its field is changed and written back with `Write(0)`;
            // only the matching records are touched.
            t->ReadRecord();
            t->GetFields().Item("ZahlungsinstrumenteKz").SetValue(host::Variant(kz));
            t->Write(0);
        }
    }
};

// Appended to every refusal message after a blank line. The tests compare whole texts, so any
// change here affects every case in both tests.
constexpr const char* kEnd =
    "\r\n\r\nBitte nehmen Sie diese Einträge aus der Liste, korrigieren Sie sie oder "
    "verwenden Sie den SEPA-Lauf. Die Datenaustauschdatei wurde nicht erstellt.";

TEST_P(DtausEntryCheck, EntriesADtausFileCannotCarryStopTheRunBeforeAnything) {
    struct Case {
        const char* name;
        Entry entry;
        const char* kz;
        std::string message;
    };
    // Each case adds exactly one refused entry beside the three valid fixture entries, so each
    // message starts with "1 Eintrag". For the amount reasons, the entry is also listed as "Nr.
    // 4", with its amount shown as stored: "12,345" is more than two decimals, and "0,00" is not
    // above 0.
    const Case cases[] = {
        {"credit transfer",
         {"Lieferant", "1234567", "37040044", "100,00", "", "", "EUR", "", ""},
         "G",
         "1 Eintrag kann nicht in die DTAUS-Datei geschrieben werden:\r\n   1 Überweisung(en): "
         "eine DTAUS-Datei dieses Programms enthält nur Lastschriften"},
        {"SEPA entry",
         {"Sepa", "", "", "10,00", "", "", "EUR", "", ""},
         "L",
         "1 Eintrag kann nicht in die DTAUS-Datei geschrieben werden:\r\n   1 ohne "
         "Bankleitzahl und Kontonummer (SEPA-Einträge mit IBAN)"},
        {"bank code with a blank",
         {"Blank", "1234567", "3704 044", "10,00", "", "", "EUR", "", ""},
         "",
         "1 Eintrag kann nicht in die DTAUS-Datei geschrieben werden:\r\n   1 mit einer "
         "Bankleitzahl, die nicht aus genau 8 Ziffern besteht"},
        {"account of eleven digits",
         {"Lang", "12345678901", "37040044", "10,00", "", "", "EUR", "", ""},
         "L",
         "1 Eintrag kann nicht in die DTAUS-Datei geschrieben werden:\r\n   1 mit einer "
         "Kontonummer, die nicht aus 1 bis 10 Ziffern (nicht nur Nullen) besteht"},
        {"fraction of a cent, shown as stored",
         {"Anna", "1", "10020030", "12,345", "", "", "EUR", "", ""},
         "L",
         "1 Eintrag kann nicht in die DTAUS-Datei geschrieben werden:\r\n   1 mit einem "
         "Betrag, der kein eindeutiger Euro-Betrag über 0 mit höchstens zwei "
         "Nachkommastellen ist:\r\n   Nr. 4 für 'Anna': Betrag \"12,345\""},
        {"amount zero",
         {"Null", "1", "10020030", "0,00", "", "", "EUR", "", ""},
         "L",
         "1 Eintrag kann nicht in die DTAUS-Datei geschrieben werden:\r\n   1 mit einem "
         "Betrag, der kein eindeutiger Euro-Betrag über 0 mit höchstens zwei "
         "Nachkommastellen ist:\r\n   Nr. 4 für 'Null': Betrag \"0,00\""},
    };
    // All cases share one parameterized test, so each case rebuilds the fixture by hand to get an
    // empty database, folders and UI before adding its entries.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddThreeEntries();
        AddWithKz(c.entry, c.kz);
        std::ofstream(EuroFile()) << "alt";
        EXPECT_FALSE(Run());
        ASSERT_EQ(ui_->messages.size(), 1u);
        EXPECT_EQ(ui_->messages[0].text, c.message + kEnd);
        EXPECT_EQ(ui_->messages[0].flags, host::mb::Exclamation);
        EXPECT_EQ(Read(EuroFile()), "alt");
        // No backup was made, all four entries stay in the list (three from the fixture plus the
        // refused one), nothing was archived and nothing was printed.
        EXPECT_TRUE(Files("DIRAD_Iradiri/Sicherungen").empty());
        EXPECT_EQ(Count("KMDTA_Lastschriften"), 4);
        EXPECT_EQ(Count("KMDTA_LastschriftenArchiv"), 0);
        EXPECT_TRUE(printouts_.empty());
    }
}

// Several reasons in one message; an entry counts once however many reasons it has. An
// entry in another currency is refused like any other the file cannot carry.
TEST_P(DtausEntryCheck, OneMessageCountsEveryEntryOnce) {
    // "Ueberweisung ohne Konto" has two reasons (transfer, no bank data). "Mark" has three
    // (currency, transfer, no bank data). "Sepa" has one. Those are six reasons in all, yet the
    // headline counts 3 entries.
    AddWithKz({"Ueberweisung ohne Konto", "", "", "5,00", "", "", "EUR", "", ""}, "G");
    AddWithKz({"Sepa", "", "", "5,00", "", "", "EUR", "", ""}, "L");
    AddWithKz({"Mark", "", "", "1,00", "", "", "DEM", "", ""}, "G");
    // "1.000" reads as one thousand euros (see the amount test), and this entry has bank code and
    // account, so it is the one entry not refused.
    AddWithKz({"Gut", "1", "10020030", "1.000", "", "", "EUR", "", ""}, "L");
    EXPECT_FALSE(Run());
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text,
              std::string("3 Einträge können nicht in die DTAUS-Datei geschrieben werden:\r\n"
                          "   1 in einer anderen Währung als EUR\r\n"
                          "   2 Überweisung(en): eine DTAUS-Datei dieses Programms enthält nur "
                          "Lastschriften\r\n"
                          "   3 ohne Bankleitzahl und Kontonummer (SEPA-Einträge mit IBAN)") +
                  kEnd);
}

// Every test above runs once per database engine in `kAllEngines`, each instance named by
// `EngineName`.
INSTANTIATE_TEST_SUITE_P(Engines, DtausEntryCheck, kAllEngines, EngineName);

}  // namespace
}  // namespace kmdta::test
