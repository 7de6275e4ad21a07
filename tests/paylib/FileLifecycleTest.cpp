// A file appears complete or not at all, and the accompanying note describes the file
// closed last.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "PaylibTestSupport.h"
#include "paylib/PainWriter.h"

namespace paylib_test {
namespace {

int FilesIn(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(FileLifecycle, NothingUnderTheNameUntilEnded) {
    const ScratchFolder dir("paylib");
    const std::string file = dir / "f.xml";
    Session session;
    const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
    ASSERT_EQ(OpenGroup(h, "L", "01.03.2027", 0), 0);
    ASSERT_EQ(AddDebit(h, "1"), 0);
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(sevSEPA_FileEnd(h), 0);
    EXPECT_TRUE(fs::exists(file));
    ASSERT_EQ(sevSEPA_CloseFile(h), 0);
    EXPECT_EQ(FilesIn(dir.path()), 1);  // no temporary file left
}

TEST(FileLifecycle, ClosedWithoutEndLeavesNothingAndNoNote) {
    const ScratchFolder dir("paylib");
    const std::string file = dir / "f.xml";
    Session session;
    const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
    ASSERT_EQ(OpenGroup(h, "L", "01.03.2027", 0), 0);
    ASSERT_EQ(AddDebit(h, "1"), 0);
    ASSERT_EQ(sevSEPA_CloseFile(h), 0);
    EXPECT_EQ(FilesIn(dir.path()), 0);
    EXPECT_EQ(sevSEPA_ExportHTML((dir / "n.htm").c_str()), SEV_NOTHING_TO_EXPORT);
}

TEST(FileLifecycle, LibraryClosedWithOpenFileLeavesNothing) {
    const ScratchFolder dir("paylib");
    const int32_t init = sevDTA_Init("");
    const int32_t h = sevSEPA_CreateFile((dir / "f.xml").c_str(), -1);
    ASSERT_GE(h, 1);
    EXPECT_EQ(sevDTA_Close(init + 1), SEV_INVALID_HANDLE);  // not the value of sevDTA_Init
    EXPECT_EQ(sevDTA_Close(init), 0);
    EXPECT_EQ(FilesIn(dir.path()), 0);
}

// A file without an accepted record has no payment-information block, and every bank
// refuses it: ending it writes nothing, whether its records were refused or none came,
// and there is no note to export for it.
TEST(FileLifecycle, FileWithoutTransactionsIsNotWritten) {
    struct Case {
        const char* name;
        bool openGroup;
        bool refusedRecord;
    };
    for (const Case c :
         {Case{"all refused", true, true}, Case{"group without records", true, false},
          Case{"no group", false, false}}) {
        SCOPED_TRACE(c.name);
        const ScratchFolder dir("paylib");
        const std::string file = dir / "f.xml";
        Session session;
        const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
        if (c.openGroup) {
            ASSERT_EQ(OpenGroup(h, "L", "01.03.2027", 0), 0);
        }
        if (c.refusedRecord) {
            ASSERT_EQ(AddDebit(h, "-1"), SEV_REC_AMOUNT);
        }
        EXPECT_EQ(sevSEPA_FileEnd(h), SEV_NO_TRANSACTIONS);
        EXPECT_EQ(sevSEPA_FileEnd(h), SEV_FILE_ENDED);
        EXPECT_EQ(AddDebit(h, "1"), SEV_FILE_ENDED);
        EXPECT_EQ(sevSEPA_CloseFile(h), 0);
        EXPECT_EQ(sevSEPA_ExportHTML((dir / "n.htm").c_str()), SEV_NOTHING_TO_EXPORT);
        EXPECT_EQ(FilesIn(dir.path()), 0);
    }
}

// A file whose first group lost all its records keeps only the groups with transactions,
// in the file and in the note.
TEST(FileLifecycle, GroupWithoutTransactionsIsLeftOut) {
    const ScratchFolder dir("paylib");
    const std::string file = dir / "f.xml";
    const std::string note = dir / "n.htm";
    Session session;
    const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
    ASSERT_EQ(OpenGroup(h, "L", "01.03.2027", 0), 0);
    ASSERT_EQ(AddDebit(h, "-1"), SEV_REC_AMOUNT);
    ASSERT_EQ(OpenGroup(h, "L", "08.03.2027", 1), 0);
    ASSERT_EQ(AddDebit(h, "7.50"), 0);
    ASSERT_EQ(sevSEPA_FileEnd(h), 0);
    ASSERT_EQ(sevSEPA_CloseFile(h), 0);
    ASSERT_EQ(sevSEPA_ExportHTML(note.c_str()), 0);
    EXPECT_EQ(SchemaErrors(file, "pain.008.001.08"), "");
    PainDoc doc(file);
    EXPECT_EQ(doc.Count("//p:PmtInf"), 1);
    const std::string html = ReadAll(note);
    EXPECT_EQ(html.find("01.03.2027"), std::string::npos);
    EXPECT_EQ(html.find("Erstlastschrift"), std::string::npos);
    EXPECT_NE(html.find("08.03.2027"), std::string::npos);
}

// Files and notes are written in pieces of about a megabyte, and what the records add is
// put aside and read back in such pieces: a file and a note of several megabytes come out
// whole, and a piece the disk refuses fails the file instead of truncating it.
TEST(FileLifecycle, LargeFileAndNoteAreWrittenWhole) {
    const ScratchFolder dir("paylib");
    const std::string file = dir / "f.xml";
    constexpr int kRecords = 5000;
    const std::string purpose(140, 'x');  // the longest: several pieces for the note, too
    Session session;
    const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
    for (const char* date : {"01.03.2027", "05.03.2027"}) {
        ASSERT_EQ(OpenGroup(h, "L", date, 0), 0);
        for (int i = 0; i < kRecords / 2; ++i) {
            // The last record of all carries an amendment.
            if (i + 1 == kRecords / 2 && std::string(date) == "05.03.2027") {
                ASSERT_EQ(sevSEPA_SetProperty("AmdmntOrgnlMndtId", "M-ALT"), 0);
            }
            ASSERT_EQ(AddDebit(h, "1.25", "Max Mustermann", kIbanDe, kBicDe, purpose.c_str()), 0);
        }
    }
    ASSERT_EQ(sevSEPA_FileEnd(h), 0);
    ASSERT_EQ(sevSEPA_CloseFile(h), 0);
    ASSERT_GT(fs::file_size(file), 2u << 20);  // several pieces
    EXPECT_EQ(SchemaErrors(file, "pain.008.001.08"), "");
    PainDoc doc(file);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc.Str("//p:GrpHdr/p:NbOfTxs"), std::to_string(kRecords));
    EXPECT_EQ(doc.Count("//p:DrctDbtTxInf"), kRecords);
    EXPECT_EQ(doc.Str("//p:GrpHdr/p:CtrlSum"), "6250.00");

    const std::string note = dir / "n.htm";
    ASSERT_EQ(sevSEPA_ExportHTML(note.c_str()), 0);
    const std::string html = ReadAll(note);
    std::size_t rows = 0;
    const std::string row = std::string("<td>Max Mustermann</td><td>") + kIbanDe;
    for (auto at = html.find(row); at != std::string::npos; at = html.find(row, at + 1)) ++rows;
    EXPECT_EQ(rows, static_cast<std::size_t>(kRecords));
    EXPECT_NE(html.find("<tr><td>" + std::to_string(kRecords) + "</td><td>Max Mustermann</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr><td>Max Mustermann</td><td>M-0001</td><td>Mandatsreferenz bisher "
                        "M-ALT</td></tr>"),
              std::string::npos);
    EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");

    // The transactions come from where they were put aside in pieces of their own: once the
    // sink refused one, nothing more is handed on, neither of the document nor of them.
    int pieces = 0;
    auto refuseSecond = [&](std::string_view) { return ++pieces < 2; };
    paylib::SepaFile big;
    big.groups.resize(1);
    big.groups[0].count = kRecords;
    std::string transactions;
    for (int i = 0; i < kRecords; ++i)
        paylib::AppendTransaction(transactions, big.format, paylib::Record{});
    const auto body = [&](const paylib::Group&, const paylib::TextSink& sink) {
        for (std::size_t at = 0; at < transactions.size(); at += 4096)
            if (!sink(std::string_view(transactions).substr(at, 4096))) return false;
        return true;
    };
    EXPECT_FALSE(paylib::WritePain(big, body, refuseSecond));
    EXPECT_EQ(pieces, 2);
}

// The records are put aside beside the file as they come. When the disk takes no more of
// them, ending the file fails and leaves nothing behind, and there is no note of it.
TEST(FileLifecycle, RecordsTheDiskCannotTakeFailTheFile) {
    const ScratchFolder dir("paylib");
    const std::string file = dir / "f.xml";
    Session session;
    const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
    ASSERT_EQ(OpenGroup(h, "L", "01.03.2027", 0), 0);
    {
        // A file size limit stands in for a full disk: writes beyond it fail (EFBIG).
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 256 << 10;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(AddDebit(h, "1.25"), 0);
        EXPECT_EQ(sevSEPA_FileEnd(h), SEV_WRITE_FAILED);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(sevSEPA_CloseFile(h), 0);
    EXPECT_EQ(FilesIn(dir.path()), 0);
    EXPECT_EQ(sevSEPA_ExportHTML((dir / "n.htm").c_str()), SEV_NOTHING_TO_EXPORT);
}

TEST(Note, DescribesTheFileAndEscapesEverything) {
    const ScratchFolder dir("paylib");
    const std::string file = dir / "Lastschriften <&> zum 2027-03-01_Erst.xml";
    const std::string note = dir / "note.htm";
    Session session;
    const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
    ASSERT_EQ(sevSEPA_FileInit(h, "L", "Verein", "Müller & Söhne", kOwnIban, kOwnBic, "",
                               "01.03.2027", 0, 0, kCreditorId),
              0);
    ASSERT_EQ(AddDebit(h, "1234.56", "<b>Fett</b>"), 0);
    ASSERT_EQ(AddDebit(h, "0.44", "Anna"), 0);
    ASSERT_EQ(sevSEPA_FileInit(h, "L", "Verein", "Müller & Söhne", kOwnIban, kOwnBic, "",
                               "08.03.2027", 0, 1, kCreditorId),
              0);
    ASSERT_EQ(AddDebit(h, "1000", "Bernd"), 0);
    ASSERT_EQ(sevSEPA_FileEnd(h), 0);
    ASSERT_EQ(sevSEPA_CloseFile(h), 0);
    ASSERT_EQ(sevSEPA_ExportHTML(note.c_str()), 0);

    const std::string html = ReadAll(note);
    const std::string msgId = PainDoc(file).Str("//p:MsgId");
    for (const std::string& expected : {
             std::string("charset=\"utf-8\""),
             std::string("Begleitzettel SEPA-Lastschriften"),
             std::string("Mueller + Soehne"),                    // creditor as written in the file
             std::string("<th>Einreicher</th><td>Verein</td>"),  // differs from the holder
             std::string("SEPA-Basislastschrift (CORE)"),
             std::string(kOwnIban),
             std::string(kOwnBic),
             std::string(kCreditorId),
             std::string("Lastschriften &lt;&amp;&gt; zum 2027-03-01_Erst.xml"),
             msgId,
             std::string("pain.008.001.08"),
             std::string("01.03.2027"),
             std::string("08.03.2027"),
             std::string("Erstlastschrift (FRST)"),
             std::string("Folgelastschrift (RCUR)"),
             std::string("1.235,00"),  // group 1
             std::string("1.000,00"),  // group 2
             std::string("2.235,00"),  // total
             std::string("(b)Fett(/b)"),
             std::string("M-0001"),
             std::string("Unterschrift"),
             std::string("Ort, Datum"),
         })
        EXPECT_NE(html.find(expected), std::string::npos) << expected;
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("<&>"), std::string::npos);

    // The note is well-formed markup.
    xmlDocPtr doc = xmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    EXPECT_NE(doc, nullptr) << "note is not well-formed";
    xmlFreeDoc(doc);
}

// The note properties: the name of the file that goes to the bank instead of the one
// written to, and the sections of refused entries and of moved due dates. They hold for
// the next note only, whatever records come between, and everything in them is escaped.
TEST(Note, PropertiesNameTheFileAndAddSections) {
    const ScratchFolder dir("paylib");
    const std::string file = dir / ".Lastschriften vom 01.03.2027.xml.kmdta-part";
    const std::string note = dir / "note.htm";
    Session session;
    int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
    ASSERT_EQ(sevSEPA_FileInit(h, "L", "Verein", "", kOwnIban, kOwnBic, "", "01.03.2027", 1, 0,
                               kCreditorId),
              0);
    ASSERT_EQ(sevSEPA_SetProperty("NoteRefused",
                                  "<i>Jörg & Söhne</i>\t12.34\tUngültige BIC: für die "
                                  "Bankleitzahl 37040044 ist COBADEFFXXX hinterlegt"),
              0);
    ASSERT_EQ(
        sevSEPA_FileAddRec(h, "E2E-4711", "5", "Anna", kIbanDe, kBicDe, "", "M-1", "01.02.2020"),
        0);
    ASSERT_EQ(sevSEPA_SetProperty("NoteRefused", "Bernd\t7\tIBAN außerhalb des SEPA-Raums"), 0);
    ASSERT_EQ(sevSEPA_SetProperty("NoteMoved", "Carla\t1000\t28.02.2027\t01.03.2027"), 0);
    ASSERT_EQ(sevSEPA_SetProperty("notefilename", "Lastschriften vom 01.03.2027.xml"), 0);
    ASSERT_EQ(sevSEPA_FileEnd(h), 0);
    ASSERT_EQ(sevSEPA_CloseFile(h), 0);
    ASSERT_EQ(sevSEPA_ExportHTML(note.c_str()), 0);

    std::string html = ReadAll(note);
    for (const std::string expected : {
             "<th>Datei</th><td>Lastschriften vom 01.03.2027.xml</td>",
             "SEPA-Firmenlastschrift (B2B)",
             "<td>E2E-4711</td>",
             "Nicht \u00fcbernommene Eintr\u00e4ge",
             "<td>&lt;i&gt;Jörg &amp; Söhne&lt;/i&gt;</td><td class=\"betrag\">12,34</td>"
             "<td>Ungültige BIC: für die Bankleitzahl 37040044 ist COBADEFFXXX hinterlegt</td>",
             "<td>Bernd</td><td class=\"betrag\">7,00</td>",
             "Verschobene F\u00e4lligkeiten",
             "<td>Carla</td><td class=\"betrag\">1.000,00</td><td>28.02.2027</td>"
             "<td>01.03.2027</td>",
         })
        EXPECT_NE(html.find(expected), std::string::npos) << expected;
    EXPECT_EQ(html.find("kmdta-part"), std::string::npos);
    EXPECT_EQ(html.find("<i>"), std::string::npos);
    xmlDocPtr doc = xmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    EXPECT_NE(doc, nullptr) << "note is not well-formed";
    xmlFreeDoc(doc);
    EXPECT_EQ(SchemaErrors(dir / ".Lastschriften vom 01.03.2027.xml.kmdta-part", "pain.008.001.08"),
              "");

    // Exported again, the note has neither the sections nor the name given before.
    ASSERT_EQ(sevSEPA_ExportHTML(note.c_str()), 0);
    html = ReadAll(note);
    EXPECT_EQ(html.find("Nicht \u00fcbernommene"), std::string::npos);
    EXPECT_EQ(html.find("Verschobene"), std::string::npos);
    EXPECT_NE(html.find("<td>.Lastschriften vom 01.03.2027.xml.kmdta-part</td>"),
              std::string::npos);

    // Ending the library forgets them as well.
    ASSERT_EQ(sevSEPA_SetProperty("NoteMoved", "Carla\t1\t28.02.2027\t01.03.2027"), 0);
    ASSERT_EQ(sevDTA_Close(session.value()), 0);
    Session again;
    h = sevSEPA_CreateFile((dir / "g.xml").c_str(), -1);
    ASSERT_EQ(OpenGroup(h, "G", "01.03.2027", 0), 0);
    ASSERT_EQ(AddTransfer(h, "1"), 0);
    ASSERT_EQ(sevSEPA_FileEnd(h), 0);
    ASSERT_EQ(sevSEPA_CloseFile(h), 0);
    ASSERT_EQ(sevSEPA_ExportHTML(note.c_str()), 0);
    EXPECT_EQ(ReadAll(note).find("Verschobene"), std::string::npos);
    EXPECT_EQ(SchemaErrors(dir / "g.xml", "pain.001.001.09"), "");
}

}  // namespace
}  // namespace paylib_test
