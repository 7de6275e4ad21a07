// The debit list as the window reads it, from a database file and from a server: the same
// entries in each area, the same sums, the same search and the same order for every column.
// The server database sorts German by its own locale, where it can: the list must not.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "host/Host.h"
#include "hostapp/DebitListModel.h"
#include "hostdb/HostDb.h"
#include "support/Engines.h"
#include "support/ScratchFolder.h"

namespace hostapp::test {
namespace {

using kmdta::test::Engine;

struct Entry {
    const char* payer;
    const char* iban;  // empty with an account: a DTAUS entry
    long long cents;
    double due;        // days since 30.12.1899
    const char* mark;  // "L" direct debit, "G" credit transfer
    const char* bank;  // the refusal of a SEPA entry, the bank of a DTAUS entry
    const char* account = "";
    const char* bankCode = "";
};

// Upper and lower case, umlauts in both, two payers that differ by case alone, an amount in
// both areas, the three instruments.
const Entry kEntries[] = {
    {"Zeta GmbH", "DE89370400440532013000", 123456, 45700, "L", ""},
    {"anton Meier", "DE02120300000000202051", 500, 45710, "L", ""},
    {"Ärger Verein", "DE12500105170648489890", 100000000, 45690, "L", ""},
    {"Öztürk, Ayşe", "DE02500105170137075030", 7, 45705, "L", ""},
    {"ärger klein", "DE02100500000054540402", 2000, 45700, "L", ""},
    {"Bernd Bauer", "DE02300209000106531065", 25000, 45720, "G", ""},
    {"Dora Dtaus", "", 9999, 45701, "", "Commerzbank", "1234567", "37040044"},
    {"Carl Abgelehnt", "DE02600501010002034304", 1234, 45702, "L", "IBAN ungültig"},
    {"emil Zurück", "DE02700100800030876808", 123456, 45703, "L", "Konto erloschen"},
    {"ANTON Meier", "DE75512108001245126199", 300, 45704, "L", ""},
};

// A database on the test server that orders texts by German rules (ICU) where the server has
// them, so that an order left to the server would show.
std::optional<std::string> GermanServerDatabase() {
    auto uri = kmdta::test::PgTestDatabase();
    if (!uri) return uri;
    const size_t query = uri->find('?');
    const size_t slash = uri->rfind('/', query);
    const std::string name = uri->substr(slash + 1, query - slash - 1) + "_de";
    try {
        kmdta::test::PgQuery(*uri, "CREATE DATABASE \"" + name +
                                       "\" LOCALE_PROVIDER icu ICU_LOCALE 'de-DE' "
                                       "LOCALE 'C.UTF-8' TEMPLATE template0");
    } catch (const std::runtime_error&) {
        return uri;  // a server without ICU
    }
    return uri->substr(0, slash + 1) + name + uri->substr(query);
}

class DebitListTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        const auto target =
            GetParam() == Engine::SQLite
                ? std::optional<std::string>((scratch_.path() / "list.kdb").string())
                : GermanServerDatabase();
        if (!target) GTEST_SKIP() << kmdta::test::PgUnavailableReason();
        hostdb::CreateDatabase(*target);
        app_ = hostdb::OpenApplication(*target, {true});
        auto list = app_->GetDatabase().GetTables().Item(kDebitListTable);
        for (const Entry& e : kEntries) {
            list->SetRecord(list->DefaultRecord());
            auto& f = list->GetFields();
            f.Item("ZAHLER").SetValue(host::Variant(std::string(e.payer)));
            f.Item("IBAN").SetValue(host::Variant(std::string(e.iban)));
            f.Item("BETRAG").SetValue(host::Variant(host::Currency::FromCents(e.cents)));
            f.Item("Ausfuehrungsdatum").SetValue(host::Variant(host::Date::FromSerial(e.due)));
            f.Item("ZahlungsinstrumenteKz").SetValue(host::Variant(std::string(e.mark)));
            f.Item("BANK").SetValue(host::Variant(std::string(e.bank)));
            f.Item("KTO_NR").SetValue(host::Variant(std::string(e.account)));
            f.Item("BLZ").SetValue(host::Variant(std::string(e.bankCode)));
            f.Item("ERSTZEILE").SetValue(host::Variant(std::string("Beitrag ") + e.payer));
            list->Insert();
        }
        model_.Reload(app_->GetDatabase());
    }
    void TearDown() override {
        waiting_.reset();
        refused_.reset();
        app_.reset();
    }

    static std::vector<std::string> Payers(const DebitAreaFilter& area) {
        std::vector<std::string> payers;
        for (int r = 0; r < area.rowCount(); ++r) payers.push_back(area.Row(r).payer);
        return payers;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    kmdta::test::ScratchFolder scratch_{"hostapp-list"};
    std::unique_ptr<host::Application> app_;
    DebitListModel model_;
    std::unique_ptr<DebitAreaFilter> waiting_ = std::make_unique<DebitAreaFilter>(model_, false);
    std::unique_ptr<DebitAreaFilter> refused_ = std::make_unique<DebitAreaFilter>(model_, true);
};

TEST_P(DebitListTest, AreasShowTheirEntriesSortedByPayerAsTheWindowDoes) {
    // A to Z without regard to case, the same payer in the order added, umlauts after Z by
    // their bytes.
    EXPECT_EQ(Payers(*waiting_), (std::vector<std::string>{
                                     "anton Meier", "ANTON Meier", "Bernd Bauer", "Dora Dtaus",
                                     "Zeta GmbH", "Ärger Verein", "Öztürk, Ayşe", "ärger klein"}));
    EXPECT_EQ(Payers(*refused_), (std::vector<std::string>{"Carl Abgelehnt", "emil Zurück"}));

    const DebitRow& zeta = waiting_->Row(4);
    EXPECT_EQ(zeta.amountText, "1.234,56 €");
    EXPECT_EQ(zeta.ibanShown, "DE89 3704 0044 0532 0130 00");
    EXPECT_EQ(waiting_->Row(5).amountText, "1.000.000,00 €");
    const DebitRow& dora = waiting_->Row(3);
    EXPECT_EQ(InstrumentOf(dora), Instrument::Dtaus);
    EXPECT_EQ(dora.account, "1234567");
    EXPECT_FALSE(dora.refused);  // a DTAUS entry's BANK is its bank
    EXPECT_EQ(refused_->Row(0).reason, "IBAN ungültig");
}

TEST_P(DebitListTest, SumsCountEachInstrumentInItsArea) {
    const auto sum = [](const DebitAreaFilter& area, Instrument i) {
        return area.Sums().byInstrument[static_cast<size_t>(i)];
    };
    EXPECT_EQ(sum(*waiting_, Instrument::Debit).count, 6);
    EXPECT_EQ(sum(*waiting_, Instrument::Debit).cents, 123456 + 500 + 100000000 + 7 + 2000 + 300);
    EXPECT_EQ(sum(*waiting_, Instrument::Transfer).count, 1);
    EXPECT_EQ(sum(*waiting_, Instrument::Transfer).cents, 25000);
    EXPECT_EQ(sum(*waiting_, Instrument::Dtaus).count, 1);
    EXPECT_EQ(sum(*waiting_, Instrument::Dtaus).cents, 9999);
    EXPECT_EQ(sum(*refused_, Instrument::Debit).count, 2);
    EXPECT_EQ(sum(*refused_, Instrument::Debit).cents, 1234 + 123456);
}

TEST_P(DebitListTest, SearchFindsPayersPurposesAccountsAndAmountsAsShown) {
    struct Case {
        const char* text;
        std::vector<std::string> waiting, refused;
    };
    const Case cases[] = {
        {"ANTON", {"ANTON Meier", "anton Meier"}, {}},
        {"ÖZTÜRK", {"Öztürk, Ayşe"}, {}},
        {"ärger", {"Ärger Verein", "ärger klein"}, {}},
        {"beitrag carl", {}, {"Carl Abgelehnt"}},
        {"1.234,56 €", {"Zeta GmbH"}, {"emil Zurück"}},
        {"1234,56", {"Zeta GmbH"}, {"emil Zurück"}},
        {"1.000.000,00 €", {"Ärger Verein"}, {}},
        {"0,07 €", {"Öztürk, Ayşe"}, {}},
        {"de89 3704 0044", {"Zeta GmbH"}, {}},
        {"1234567", {"Dora Dtaus"}, {}},
        {"nirgends", {}, {}},
    };
    for (const Case& c : cases) {
        waiting_->SetSearch(QString::fromUtf8(c.text));
        refused_->SetSearch(QString::fromUtf8(c.text));
        EXPECT_EQ(Sorted(Payers(*waiting_)), Sorted(c.waiting)) << c.text;
        EXPECT_EQ(Sorted(Payers(*refused_)), Sorted(c.refused)) << c.text;
        EXPECT_EQ(waiting_->Sums().Count(), static_cast<long>(c.waiting.size())) << c.text;
    }
}

// What a column is sorted by, for a row: texts A to Z without regard to case, else by bytes.
struct SortKey {
    long long number = 0;
    std::string text;
    // Not a defaulted <=>: clang-tidy 14 takes its synthesized comparison with 0 for a null
    // pointer constant (modernize-use-nullptr).
    bool operator<(const SortKey& o) const {
        return std::tie(number, text) < std::tie(o.number, o.text);
    }
    bool operator<=(const SortKey& o) const { return !(o < *this); }
    bool operator>=(const SortKey& o) const { return !(*this < o); }
};
SortKey KeyOf(const DebitRow& row, int column) {
    const auto text = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return SortKey{0, s};
    };
    const bool dtaus = InstrumentOf(row) == Instrument::Dtaus;
    switch (column) {
        case DebitListModel::colPayer:
            return text(row.payer);
        case DebitListModel::colIban:
            return text(dtaus ? row.account : row.iban);
        case DebitListModel::colBic:
            return text(dtaus ? row.bankCode : row.bic);
        case DebitListModel::colAmount:
            return {row.cents, {}};
        case DebitListModel::colDueDate:  // dd.MM.yyyy
            return {0, row.dueDateText.substr(6) + row.dueDateText.substr(3, 2) +
                           row.dueDateText.substr(0, 2)};
        case DebitListModel::colSequence:
            return text(row.sequence);
        case DebitListModel::colPurpose:
            return text(row.purpose);
        case DebitListModel::colMandate:
            return text(row.mandate);
        case DebitListModel::colSource:
            return text(row.source);
        case DebitListModel::colInstrument:
            return text(InstrumentOf(row) == Instrument::Transfer ? "Überweisung"
                        : dtaus                                   ? "DTAUS"
                                                                  : "Lastschrift");
        default:
            return text(row.refused ? row.reason : std::string());
    }
}

TEST_P(DebitListTest, EveryColumnSortsBothWays) {
    for (int column = 0; column < DebitListModel::colCount; ++column)
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
            for (DebitAreaFilter* area : {waiting_.get(), refused_.get()}) {
                area->sort(column, order);
                ASSERT_EQ(area->rowCount(), area->Refused() ? 2 : 8);
                for (int r = 1; r < area->rowCount(); ++r) {
                    const SortKey before = KeyOf(area->Row(r - 1), column);
                    const SortKey after = KeyOf(area->Row(r), column);
                    EXPECT_TRUE(order == Qt::AscendingOrder ? before <= after : before >= after)
                        << "column " << column << (order == Qt::AscendingOrder ? " up" : " down")
                        << ", row " << r << ": " << area->Row(r - 1).payer << " / "
                        << area->Row(r).payer;
                }
            }
    // Payers that differ by case alone stay in the order they were added, either way.
    waiting_->sort(DebitListModel::colPayer, Qt::DescendingOrder);
    const auto payers = Payers(*waiting_);
    EXPECT_EQ(std::vector<std::string>(payers.end() - 2, payers.end()),
              (std::vector<std::string>{"anton Meier", "ANTON Meier"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, DebitListTest, kmdta::test::kAllEngines, kmdta::test::EngineName);

}  // namespace
}  // namespace hostapp::test
