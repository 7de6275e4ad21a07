// The mandate's life in the run: each sequence type its own group and file, and an entry
// whose mandate changed since its last debit goes out with the amendment, named on the note;
// the creditor identifier of the file is kept for the next collection. Today is Tuesday,
// 5 March 2024.
#include <filesystem>

#include "../paylib/PaylibTestSupport.h"
#include "SepaFixture.h"
#include "host/CreditorIds.h"

namespace kmdta::test {
namespace {

// Fixture for the mandate test. It adds a helper that edits a stored debit entry and a helper that
// builds paths under the add-on folder of the test directory.
class SepaMandate : public SepaFixture {
protected:
    // Finds the entry by its record id in KMDTA_Lastschriften, sets each field to its value and
    // writes the record back. An empty list still rewrites the record. Because the helper returns
    // void, a failed lookup only leaves the helper; the calling test goes on.
    void SetFields(const std::string& entry,
                   const std::vector<std::pair<const char*, const char*>>& values) {
        auto t = Table("KMDTA_Lastschriften");
        ASSERT_TRUE(t->FindOid(entry, 0));
        for (const auto& [field, value] : values)
            t->GetFields().Item(field).SetValue(host::Variant(value));
        t->Write(0);
    }
    // For example, folder "Begleitzettel" and a note name give
    // dir_/AddOns/KMDTA/Begleitzettel/name.
    std::string Path(const std::string& folder, const std::string& name) const {
        return (dir_ / "AddOns/KMDTA" / folder / name).string();
    }
};

TEST_P(SepaMandate, SequenceTypesAndAmendmentsGoIntoValidFilesAndTheirNotes) {
    const std::string sameBank = demo::GermanIban("25050180", 1111111111);
    // The payer is named after the case and the mandate reference is "M-" plus the name. folge is
    // the sequence letter, changes are written after creation, and refusal is the text expected in
    // the BANK column.
    struct Case {
        const char* name;
        const char* folge;
        std::vector<std::pair<const char*, const char*>> changes;
        const char* refusal;  // nullptr: sent
    };
    // E, F, o and L each give one file. Referenz, Glaeubiger and Konto are all F, so their three
    // amendments land in the Folge file. Bank is E and lands in Erst. Falsch carries the same
    // Bankwechsel on an F entry and must be refused.
    const Case cases[] = {
        {"Erst", "E", {}, nullptr},
        {"Folge", "F", {}, nullptr},
        {"Einmal", "o", {}, nullptr},
        {"Letzte", "L", {}, nullptr},
        {"Referenz", "F", {{"MandatBisher", "ALT-1"}}, nullptr},
        {"Glaeubiger", "F", {{"GlaeubigerIDBisher", "DE79ZZZ01234567890"}}, nullptr},
        {"Konto", "F", {{"IBANBisher", sameBank.c_str()}}, nullptr},
        {"Bank", "E", {{"Bankwechsel", "SMNDA"}}, nullptr},
        {"Falsch", "F", {{"Bankwechsel", "SMNDA"}}, "Ungültige Mandatsänderung"},
    };
    // entries[i] is the record id of cases[i], so the refusal loop below indexes both arrays
    // together.
    std::vector<std::string> entries;
    for (const auto& c : cases) {
        entries.push_back(
            AddDebit({.name = c.name, .folge = c.folge, .mandat = "M-" + std::string(c.name)})
                .entry);
        // The changes go in after AddDebit, so they reach the stored entry the run reads.
        SetFields(entries.back(), c.changes);
    }
    // The summary is used only in failure output.
    const std::string summary = Run();

    const auto xml = Files("Austauschdateien");
    // The suffixes are in alphabetical order, the order in which the file names are compared one
    // by one.
    const std::vector<std::string> suffixes = {"_Einmal.xml", "_Erst.xml", "_Folge.xml",
                                               "_Letzte.xml"};
    // Four files, one per sequence type: amended entries add no file of their own and the refused
    // entry adds none.
    ASSERT_EQ(xml.size(), suffixes.size()) << summary;
    std::string all;
    for (size_t i = 0; i < xml.size(); ++i) {
        EXPECT_TRUE(xml[i].ends_with(" zum 2030-03-01" + suffixes[i])) << xml[i];
        // An empty result means the file validates against pain.008.001.08.
        EXPECT_EQ(paylib_test::SchemaErrors(Path("Austauschdateien", xml[i]), "pain.008.001.08"),
                  "")
            << xml[i];
        all += Xml(xml[i]);
    }
    // An accepted entry leaves the list, so an empty row means it was sent. A refused entry stays,
    // with its reason in BANK.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].refusal)
            EXPECT_NE(RowOf("KMDTA_Lastschriften", entries[i])["BANK"].find(cases[i].refusal),
                      std::string::npos);
        else
            EXPECT_TRUE(RowOf("KMDTA_Lastschriften", entries[i]).empty());
    }

    // Opens the first exchange file whose name ends in the suffix; otherwise it falls back to a
    // document on an empty path.
    const auto doc = [&](const char* suffix) {
        for (const auto& name : xml)
            if (name.ends_with(suffix)) return paylib_test::PainDoc(Path("Austauschdateien", name));
        return paylib_test::PainDoc("");
    };
    // OOFF and FNAL are the sequence codes expected for the o and L entries.
    EXPECT_EQ(doc("_Einmal.xml").Str("//p:SeqTp"), "OOFF");
    EXPECT_EQ(doc("_Letzte.xml").Str("//p:SeqTp"), "FNAL");
    const auto folge = doc("_Folge.xml");
    // Three amendment indicators, from Referenz, Glaeubiger and Konto.
    EXPECT_EQ(folge.Count("//p:AmdmntInd"), 3);
    EXPECT_EQ(folge.Str("//p:DrctDbtTxInf[p:Dbtr/p:Nm='Anna Referenz']//p:OrgnlMndtId"), "ALT-1");
    EXPECT_EQ(folge.Str("//p:DrctDbtTxInf[p:Dbtr/p:Nm='Anna Glaeubiger']"
                        "//p:OrgnlCdtrSchmeId//p:Othr/p:Id"),
              "DE79ZZZ01234567890");
    EXPECT_EQ(folge.Str("//p:DrctDbtTxInf[p:Dbtr/p:Nm='Anna Konto']//p:OrgnlDbtrAcct//p:IBAN"),
              sameBank);
    // The Bank case is amended inside the Erst file; the plain Erst entry must carry no indicator.
    const auto erst = doc("_Erst.xml");
    EXPECT_EQ(erst.Str("//p:DrctDbtTxInf[p:Dbtr/p:Nm='Anna Bank']//p:OrgnlDbtrAgt//p:Id"), "SMNDA");
    EXPECT_EQ(erst.Count("//p:DrctDbtTxInf[p:Dbtr/p:Nm='Anna Erst']//p:AmdmntInd"), 0);

    // All notes are joined, so the counts and searches below span every note.
    std::string notes;
    for (const auto& name : Files("Begleitzettel")) notes += Read(Path("Begleitzettel", name));
    // One heading in each note whose file holds amendments: the Folge note and the Erst note.
    EXPECT_EQ(Count(notes, "<h2>Geänderte Mandate</h2>"), 2);
    const std::string rows[] = {
        "<td>Anna Referenz</td><td>M-Referenz</td><td>Mandatsreferenz bisher ALT-1</td>",
        "<td>Anna Bank</td><td>M-Bank</td><td>Bankwechsel (SMNDA)</td>",
        "<td>Anna Konto</td><td>M-Konto</td><td>IBAN bisher " + sameBank + "</td>"};
    // Each row may appear in any note.
    for (const auto& shown : rows) EXPECT_NE(notes.find(shown), std::string::npos) << shown;

    // The next collection compares with the creditor identifier of this run, kept once.
    EXPECT_EQ(Db().ReadJournal(host::kCreditorIdsJournal),
              std::string(FixedClock::kDay).substr(6, 4) + "-" +
                  std::string(FixedClock::kDay).substr(3, 2) + "-" +
                  std::string(FixedClock::kDay).substr(0, 2) + "\tDE98ZZZ09999999999\n");

    // A restored entry keeps what changed of its mandate (the refused one out of the way).
    auto list = Table("KMDTA_Lastschriften");
    // entries.back() is the refused Falsch entry, still in the list. Recover declines while the
    // list holds entries, so it must be deleted first.
    ASSERT_TRUE(list->FindOid(entries.back(), 0));
    list->Delete();
    // The answer is queued before Recover asks whether to restore.
    ui_->QueueAnswer(host::answer::Yes);
    ASSERT_TRUE(Recover()) << ::testing::PrintToString(Messages());
    // restored ends as the result for the last row paid by Referenz. Its MandatBisher must survive
    // backup and restore.
    bool restored = false;
    for (const auto& row : Rows("KMDTA_Lastschriften"))
        if (row.at("ZAHLER") == "Anna Referenz") restored = row.at("MandatBisher") == "ALT-1";
    EXPECT_TRUE(restored);

    // Sent again under the same identifier: no second line.
    const std::string ids = Db().ReadJournal(host::kCreditorIdsJournal);
    // The restored entries are sent again; with the same creditor identifier the journal must
    // equal the text read just before.
    Run();
    // An empty list means every restored entry was accepted on the rerun.
    EXPECT_TRUE(Rows("KMDTA_Lastschriften").empty());
    EXPECT_EQ(Db().ReadJournal(host::kCreditorIdsJournal), ids);
}

// Runs each test of the suite once per engine in kAllEngines, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, SepaMandate, kAllEngines, EngineName);

}  // namespace
}  // namespace kmdta::test
