// Bank data: the Bundesbank file, the files written from it, and their use in a file.
#include <gtest/gtest.h>

#include "PaylibTestSupport.h"
#include "paylib/BankData.h"

namespace paylib_test {
namespace {

// A Bundesbank record: fixed columns, 168 characters.
std::string Record(const std::string& blz, char merkmal, const std::string& name,
                   const std::string& plz, const std::string& town, const std::string& bic) {
    // Truncates or fills with spaces to exactly n characters, so every column keeps its width.
    auto pad = [](std::string s, std::size_t n) {
        s.resize(n, ' ');
        return s;
    };
    // Widths 8+1+58+5+35+27+5+11+2+6+1+1+8 add up to 168. The short name takes the first 20
    // characters of the name, padded to 27.
    std::string line = blz + merkmal + pad(name, 58) + pad(plz, 5) + pad(town, 35) +
                       pad(name.substr(0, 20), 27) + "12345" + pad(bic, 11) + "09" + "000001" +
                       "U" + "0" + "00000000";
    EXPECT_EQ(line.size(), 168u);
    return line;
}

// Bank code 12030000: own record without BIC, a branch lends it; "Kreissparkasse Köln" in
// ISO 8859-1 as the Bundesbank writes it.
std::string BundesbankFile() {
    // Bank code 12030000 has two records: the '2' record carries the BIC and the '1' record has
    // none. The last line is not a record.
    return Record("12030000", '2', "Filiale", "10100", "Berlin", "BYLADEM1001") + "\r\n" +
           Record("12030000", '1', "Deutsche Kreditbank Berlin", "10117", "Berlin", "") + "\r\n" +
           Record("37050299", '1', "Kreissparkasse K\xf6ln", "50667", "K\xf6ln", "COKSDE33XXX") +
           "\r\nkeine Zeile der Bundesbank\r\n";
}

TEST(BankData, WritesAndReadsTheThreeFiles) {
    const ScratchFolder dir("paylib");
    const std::string source = dir / "blz.txt";
    std::ofstream(source, std::ios::binary) << BundesbankFile();
    std::string error;
    ASSERT_TRUE(paylib::WriteBankDataFiles(source, dir.path().string(), error)) << error;

    // Three records of 168 characters plus CRLF. The line that is not a record is dropped.
    EXPECT_EQ(ReadAll(dir / "BLZ.DAT").size(), 3u * 170u);  // valid records, CRLF
    // One line per bank code after the header. 12030000 takes its branch's BIC and appears once.
    EXPECT_EQ(ReadAll(dir / "BIC.DAT"),
              "# BLZ\tBIC\n12030000\tBYLADEM1001\n37050299\tCOKSDE33XXX\n");
    // The Latin-1 name and town come out as UTF-8.
    EXPECT_NE(
        ReadAll(dir / "BINFO.DAT").find("37050299\tKreissparkasse K\u00f6ln\t50667\tK\u00f6ln"),
        std::string::npos);

    paylib::BankData banks;
    ASSERT_TRUE(banks.Load(dir.path().string()));
    // Find returns a pointer, and null for an unknown bank code.
    const paylib::BankInfo* b = banks.Find("12030000");
    ASSERT_NE(b, nullptr);
    // The name comes from the '1' record and the BIC from its branch.
    EXPECT_EQ(b->name, "Deutsche Kreditbank Berlin");
    EXPECT_EQ(b->bic, "BYLADEM1001");
    EXPECT_EQ(banks.Find("99999999"), nullptr);

    // BLZ.DAT alone gives the same.
    std::filesystem::remove(dir / "BIC.DAT");
    std::filesystem::remove(dir / "BINFO.DAT");
    // Load reports false when the other two files are missing, yet it still fills everything from
    // BLZ.DAT.
    EXPECT_FALSE(banks.Load(dir.path().string()));
    ASSERT_NE(banks.Find("37050299"), nullptr);
    EXPECT_EQ(banks.Find("37050299")->name, "Kreissparkasse K\u00f6ln");
    EXPECT_EQ(banks.Find("12030000")->bic, "BYLADEM1001");
}

// Loading the same folder again keeps what was read, unless a file has changed since.
TEST(BankData, LoadingAgainSeesChangedFiles) {
    const ScratchFolder dir("paylib");
    std::ofstream(dir / "blz.txt", std::ios::binary) << BundesbankFile();
    std::string error;
    ASSERT_TRUE(paylib::WriteBankDataFiles(dir / "blz.txt", dir.path().string(), error)) << error;
    paylib::BankData banks;
    ASSERT_TRUE(banks.Load(dir.path().string()));
    // Loading the unchanged folder again keeps the same data.
    ASSERT_TRUE(banks.Load(dir.path().string()));
    EXPECT_EQ(banks.Find("37050299")->bic, "COKSDE33XXX");

    // Rewriting BIC.DAT with a shorter BIC and no header line shows that the next Load reads the
    // changed file.
    std::ofstream(dir / "BIC.DAT", std::ios::binary) << "37050299\tCOKSDE33\n";
    ASSERT_TRUE(banks.Load(dir.path().string()));
    EXPECT_EQ(banks.Find("37050299")->bic, "COKSDE33");

    // After Clear nothing is found. Loading again reads the changed BIC.
    banks.Clear();
    EXPECT_EQ(banks.Find("37050299"), nullptr);
    ASSERT_TRUE(banks.Load(dir.path().string()));
    EXPECT_EQ(banks.Find("37050299")->bic, "COKSDE33");
}

TEST(BankData, SourceWithoutRecordsIsRefused) {
    const ScratchFolder dir("paylib");
    // A line that is not a 168-character record.
    std::ofstream(dir / "x.txt") << "nichts\n";
    std::string error;
    EXPECT_FALSE(paylib::WriteBankDataFiles(dir / "x.txt", dir.path().string(), error));
    EXPECT_FALSE(error.empty());
    // A missing source is refused too. Neither refusal leaves a BLZ.DAT behind.
    EXPECT_FALSE(paylib::WriteBankDataFiles(dir / "missing.txt", dir.path().string(), error));
    EXPECT_FALSE(std::filesystem::exists(dir / "BLZ.DAT"));
}

TEST(BankData, FillsBicOfGermanIbanAndNamesTheBank) {
    const ScratchFolder dir("paylib");
    std::ofstream(dir / "blz.txt", std::ios::binary) << BundesbankFile();
    std::string error;
    ASSERT_TRUE(paylib::WriteBankDataFiles(dir / "blz.txt", dir.path().string(), error));

    Session session;
    ASSERT_EQ(sevDTA_BLZSetPath(dir.path().c_str()), 0);
    const std::string file = dir / "f.xml";
    const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
    // Own account at 37050299 without BIC.
    ASSERT_EQ(sevSEPA_FileInit(h, "L", "Verein", "", "DE02370502990000684712", "", "", "01.03.2027",
                               0, 0, kCreditorId),
              0);
    EXPECT_EQ(AddDebit(h, "1", "Bekannt", kIbanDe, ""), 0);  // 12030000: BIC filled
    // A valid IBAN whose bank code is not in the bank data is not refused.
    EXPECT_EQ(AddDebit(h, "2", "Neu", "DE89370400440532013000", ""), 0);
    ASSERT_EQ(sevSEPA_FileEnd(h), 0);
    ASSERT_EQ(sevSEPA_CloseFile(h), 0);
    ASSERT_EQ(sevSEPA_ExportHTML((dir / "n.htm").c_str()), 0);

    EXPECT_EQ(SchemaErrors(file, "pain.008.001.08"), "");
    PainDoc doc(file);
    EXPECT_EQ(doc.Str("//p:CdtrAgt/p:FinInstnId/p:BICFI"), "COKSDE33XXX");
    EXPECT_EQ(doc.Str("(//p:DrctDbtTxInf)[1]/p:DbtrAgt/p:FinInstnId/p:BICFI"), "BYLADEM1001");
    EXPECT_EQ(doc.Str("(//p:DrctDbtTxInf)[2]/p:DbtrAgt/p:FinInstnId/p:Othr/p:Id"), "NOTPROVIDED");
    // The note names the own bank with its UTF-8 name from the bank data.
    EXPECT_NE(ReadAll(dir / "n.htm").find("Kreissparkasse K\u00f6ln"), std::string::npos);
}

TEST(BankData, MissingFolderIsReportedButNotFatal) {
    Session session;
    // The folder is reported as missing, but the session goes on, and a debit without a BIC is
    // still accepted.
    EXPECT_EQ(sevDTA_BLZSetPath("/nonexistent-folder-of-paylib"), SEV_NO_BANK_DATA);
    const ScratchFolder dir("paylib");
    const int32_t h = sevSEPA_CreateFile((dir / "f.xml").c_str(), -1);
    ASSERT_EQ(OpenGroup(h, "L", "01.03.2027", 0), 0);
    EXPECT_EQ(AddDebit(h, "1", "Max", kIbanDe, ""), 0);
}

}  // namespace
}  // namespace paylib_test
