// The postal address on the record step: country names become codes, a party outside the
// EEA without town and country is refused with its own reason, an incomplete address
// inside the EEA is left out, and the file stays schema-valid.
#include "../paylib/PaylibTestSupport.h"
#include "SepaFixture.h"
#include "sepa/CountryCodes.h"

namespace kmdta::test {
namespace {

class SepaAddress : public SepaFixture {};

constexpr const char* kIbanCh = "CH9300762011623852957";
constexpr const char* kBicCh = "UBSWCHZH80A";  // required outside the EEA
constexpr const char* kIbanFr = "FR1420041010050500013M02606";

TEST_P(SepaAddress, CountryNamesCompleteAddressesAndRefusals) {
    struct Case {
        Debit debit;
        const char* bank;     // nullptr: accepted
        const char* country;  // Ctry written; nullptr: no address in the file
        const char* town = "";
    };
    const Case cases[] = {
        {{.name = "Schweizname",
          .iban = kIbanCh,
          .bic = kBicCh,
          .land = "Schweiz",
          .plz = "8001",
          .ort = "Zürich"},
         nullptr,
         "CH",
         "Zuerich"},
        {{.name = "Leer", .iban = kIbanCh, .bic = kBicCh, .land = "CH", .plz = "", .ort = ""},
         "Anschrift unvollständig: außerhalb des EWR sind Ort und Land nötig",
         nullptr},
        {{.name = "Paris", .iban = kIbanFr, .bic = "", .land = "FR", .plz = "75001", .ort = ""},
         nullptr,
         nullptr},
        {{.name = "Atlantis", .land = "Atlantis"}, "Land der Anschrift unbekannt", nullptr},
        {{.name = "Inland", .land = "de"}, nullptr, nullptr},
        {{.name = "Kontoschweiz", .iban = kIbanCh, .bic = kBicCh, .land = "Deutschland"},
         nullptr,
         "DE",
         "Hannover"},
        {{.name = "Englisch", .land = "Austria", .plz = "1010", .ort = "Wien"},
         nullptr,
         "AT",
         "Wien"},
    };
    std::vector<std::string> entries;
    for (const auto& c : cases) entries.push_back(AddDebit(c.debit).entry);
    Run();

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].debit.name);
        const auto row = RowOf("KMDTA_Lastschriften", entries[i]);
        if (cases[i].bank) {
            EXPECT_EQ(row.at("BANK"), cases[i].bank);
        } else {
            EXPECT_TRUE(row.empty());  // transmitted and removed from the list
        }
    }

    const auto xml = Files("Austauschdateien");
    ASSERT_EQ(xml.size(), 1u);
    const std::string file = (dir_ / "AddOns/KMDTA/Austauschdateien" / xml[0]).string();
    EXPECT_EQ(paylib_test::SchemaErrors(file, "pain.008.001.08"), "");
    paylib_test::PainDoc doc(file);
    for (const auto& c : cases) {
        if (c.bank) continue;
        SCOPED_TRACE(c.debit.name);
        const std::string adr = "//p:DrctDbtTxInf[p:Dbtr/p:Nm='" + c.debit.vorname + " " +
                                c.debit.name + "']/p:Dbtr/p:PstlAdr";
        if (!c.country) {
            EXPECT_EQ(doc.Count(adr), 0);
            continue;
        }
        EXPECT_EQ(doc.Str(adr + "/p:Ctry"), c.country);
        EXPECT_EQ(doc.Str(adr + "/p:TwnNm"), c.town);
    }
}

TEST(CountryCode, CodesAndCommonNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"CH", "CH"},
        {" ch ", "CH"},
        {"Schweiz", "CH"},
        {"SWITZERLAND", "CH"},
        {"Österreich", "AT"},
        {"ÖSTERREICH", "AT"},
        {"Oesterreich", "AT"},
        {"Vereinigtes Königreich", "GB"},
        {"United Kingdom", "GB"},
        {"Deutschland", "DE"},
        {"Monaco", "MC"},
        {"", ""},
        {"Atlantis", "Atlantis"},  // unknown: passed on, the library refuses it
    };
    for (const auto& [land, code] : cases) EXPECT_EQ(modSepaLists::CountryCode(land), code) << land;
}

INSTANTIATE_TEST_SUITE_P(Engines, SepaAddress, kAllEngines, EngineName);

}  // namespace
}  // namespace kmdta::test
