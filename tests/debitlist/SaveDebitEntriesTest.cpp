// SaveDebitEntries on the embedded host: the worker on a list view in memory, and the
// `kmdta save-entries` command on a database file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/CAddonError.h"
#include "common/Globals.h"
#include "debitlist/SaveDebitEntries.h"
#include "hostdb/HostDb.h"
#include "support/Program.h"
#include "support/ScratchFolder.h"

namespace kmdta::debitlist {
namespace {

namespace fs = std::filesystem;

class View : public host::ListView {
public:
    struct Row : host::ListItem {
        std::vector<std::string> c;
        std::string Text() const override { return c[0]; }
        std::string SubItem(int i) const override { return c.at(static_cast<size_t>(i)); }
        void SetSubItem(int i, const std::string& t) override { c.at(static_cast<size_t>(i)) = t; }
    };
    void Add(const std::string& zahler, const std::string& betrag, const std::string& oid = "") {
        rows.emplace_back();
        rows.back().c = {zahler, "1",  "2", "Bank",          "EUR",       betrag,
                         "Z1",   "Z2", oid, "dup-" + zahler, "Mitglieder"};
    }
    int Count() const override { return static_cast<int>(rows.size()); }
    host::ListItem& Item(int i) override { return rows.at(static_cast<size_t>(i - 1)); }
    std::vector<Row> rows;
};

class Ids : public host::Collection {
public:
    int Count() const override { return static_cast<int>(ids.size()); }
    host::Variant Item(int i) const override {
        return host::Variant(ids.at(static_cast<size_t>(i - 1)));
    }
    void Remove(int i) override { ids.erase(ids.begin() + (i - 1)); }
    std::vector<std::string> ids;
};

class SaveDebitEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdb::CreateDatabase(file_);
        Open();
    }
    void TearDown() override {
        gDB = nullptr;
        app_.reset();
    }
    void Open() {
        gDB = nullptr;
        app_ = hostdb::OpenApplication(file_, {true});
        gDB = &app_->GetDatabase();
    }
    // (object id, ZAHLER, BETRAG as text) of every list record in storage order.
    std::vector<std::vector<std::string>> Stored() {
        auto t = gDB->GetTables().Item("KMDTA_Lastschriften");
        t->SetIndex("");
        std::vector<std::vector<std::string>> rows;
        for (t->GoTop(); !t->Eof(); t->Skip()) {
            auto& f = t->GetFields();
            rows.push_back({t->Oid(), f.Item("ZAHLER").Value().ToText(),
                            f.Item("BETRAG").Value().ToText(), f.Item("DupCheck").Value().ToText(),
                            f.Item("HerkunftsTabelle").Value().ToText()});
        }
        return rows;
    }

    // `kmdta save-entries` on the database file, with the batch front end: its exit status.
    int SaveEntries(std::vector<std::string> args) {
        args.insert(args.begin(), {"save-entries", file_});
        args.insert(args.end(), {"--ui", "batch"});
        return kmdta::test::RunKmdta(args).status;
    }

    kmdta::test::ScratchFolder dir_{"save"};
    std::string file_ = dir_ / "test.kdb";
    std::unique_ptr<host::Application> app_;
};

TEST_F(SaveDebitEntriesTest, NewItemsAreStoredInViewOrderWithTheirIdsWrittenBack) {
    View view;
    view.Add("Anna", "12,50");
    view.Add("Bernd", "7");
    view.Add("Clara", "0,99");
    view.Add("Dora", "1.000");  // German thousands point: one thousand, not one
    view.Add("Emil", "1.500,25");
    Ids none;
    SaveDebitEntries(view, none);

    const auto rows = Stored();
    ASSERT_EQ(rows.size(), 5u);
    const char* names[] = {"Anna", "Bernd", "Clara", "Dora", "Emil"};
    const char* amounts[] = {"12,50", "7,00", "0,99", "1000,00", "1500,25"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i][1], names[i]);
        EXPECT_EQ(rows[i][2], amounts[i]);
        EXPECT_EQ(rows[i][3], std::string("dup-") + names[i]);
        EXPECT_EQ(rows[i][4], "Mitglieder");
        EXPECT_EQ(view.rows[i].c[8], rows[i][0]);
        EXPECT_EQ(rows[i][0].size(), 38u);
    }

    SaveDebitEntries(view, none);  // stored already: nothing new
    EXPECT_EQ(Stored().size(), 5u);
}

TEST_F(SaveDebitEntriesTest, AnyTextInTheIdColumnMeansStored) {
    View view;
    view.Add("Anna", "1", "kein gültiger Schlüssel");
    Ids none;
    SaveDebitEntries(view, none);
    EXPECT_TRUE(Stored().empty());
}

TEST_F(SaveDebitEntriesTest, RemovedIdsAreDeletedAndTheCollectionEmptied) {
    View view;
    for (const char* n : {"Anna", "Bernd", "Clara"}) view.Add(n, "1");
    Ids none;
    SaveDebitEntries(view, none);
    Ids removed;
    removed.ids = {view.rows[0].c[8], view.rows[2].c[8]};
    View empty;
    SaveDebitEntries(empty, removed);
    const auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "Bernd");
    EXPECT_TRUE(removed.ids.empty());
}

TEST_F(SaveDebitEntriesTest, AnUnknownIdStopsBeforeTheCollectionIsEmptied) {
    View view;
    view.Add("Anna", "1");
    Ids none;
    SaveDebitEntries(view, none);
    Ids removed;
    removed.ids = {view.rows[0].c[8], "{00000000-0000-0000-0000-000000000000}"};
    View more;
    more.Add("Bernd", "2");
    EXPECT_THROW(SaveDebitEntries(more, removed), host::AutomationError);
    EXPECT_TRUE(Stored().empty());      // the first deletion stays done
    EXPECT_EQ(removed.ids.size(), 2u);  // the ids are kept
    EXPECT_EQ(more.rows[0].c[8], "");   // nothing was stored
}

// ---- the command ----

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
nlohmann::json ReadJson(const fs::path& p) { return nlohmann::json::parse(ReadText(p)); }
void WriteJson(const fs::path& p, const nlohmann::json& j) { std::ofstream(p) << j.dump(); }

// The view file is written under a temporary name of its own before it replaces the file:
// links planted at the names a writer might predict are never followed.
TEST_F(SaveDebitEntriesTest, CommandWritesNoFileThroughAPlantedLink) {
    app_.reset();
    gDB = nullptr;
    const fs::path view = dir_ / "view.json", outside = dir_ / "outside.txt";
    WriteJson(view,
              {{"items",
                {{"Anna", "1", "2", "Bank", "EUR", "3,50", "Z1", "Z2", "", "dup", "Mitglieder"}}}});
    { std::ofstream(outside) << "unverändert"; }
    for (const char* name : {"view.json.tmp", ".view.json.tmp"})
        fs::create_symlink(outside, dir_ / name);

    ASSERT_EQ(SaveEntries({"--view", view}), 0);
    EXPECT_NE(ReadJson(view)["items"][0][8], "");
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "unverändert");
}

TEST_F(SaveDebitEntriesTest, CommandStoresTheViewFileAndEmptiesTheRemovedFile) {
    app_.reset();  // the command opens the file itself
    gDB = nullptr;
    const fs::path view = dir_ / "view.json", removed = dir_ / "removed.json";
    nlohmann::json items = nlohmann::json::array();
    for (const char* n : {"Anna", "Bernd", "Clara"})
        items.push_back({n, "1", "2", "Bank", "EUR", "3,50", "Z1", "Z2", "", "dup", "Mitglieder"});
    WriteJson(view, {{"items", items}, {"note", "kept"}});

    ASSERT_EQ(SaveEntries({"--view", view}), 0);
    nlohmann::json after = ReadJson(view);
    EXPECT_EQ(after["note"], "kept");
    Open();
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(after["items"][i][8], rows[i][0]);
        EXPECT_EQ(after["items"][i][0], rows[i][1]);
    }
    app_.reset();
    gDB = nullptr;

    // Again with the ids written back: nothing new; two of them removed.
    WriteJson(removed, {rows[0][0], rows[1][0]});
    ASSERT_EQ(SaveEntries({"--view", view, "--removed", removed}), 0);
    EXPECT_EQ(ReadJson(removed), nlohmann::json::array());
    Open();
    rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "Clara");
    app_.reset();
    gDB = nullptr;

    // An id the host does not know: status 1, the removed file keeps its ids.
    WriteJson(removed, {"{00000000-0000-0000-0000-000000000000}"});
    EXPECT_EQ(SaveEntries({"--view", view, "--removed", removed}), 1);
    EXPECT_EQ(ReadJson(removed).size(), 1u);

    // A view file in another layout is a usage error and changes nothing: neither the
    // file, nor the list, nor the removed file given with it.
    WriteJson(view, {{"items", {{"nur", "drei", "Spalten"}}}});
    WriteJson(removed, {rows[0][0]});
    Open();
    const auto listBefore = Stored();
    ASSERT_EQ(listBefore.size(), 1u);
    app_.reset();
    gDB = nullptr;
    const std::string viewBefore = ReadText(view), removedBefore = ReadText(removed);
    EXPECT_EQ(SaveEntries({"--view", view, "--removed", removed}), 2);
    EXPECT_EQ(ReadText(view), viewBefore);
    EXPECT_EQ(ReadText(removed), removedBefore);
    Open();
    EXPECT_EQ(Stored(), listBefore);
}

// Files the command cannot take are usage errors (status 2), never a crash, and the call
// stores nothing: numbers beyond a double, values nested deeper than any layout needs.
TEST_F(SaveDebitEntriesTest, CommandRefusesFilesBeyondTheLayoutsLimits) {
    app_.reset();
    gDB = nullptr;
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string item = R"(["Anna", "1", "2", "B", "EUR", "1", "", "", "", "d", "T"])";
    struct Case {
        std::string view;
        std::string removed;  // empty: no --removed
    };
    const Case kCases[] = {
        {R"({"items": [], "n": 1e309})", ""},
        {R"({"items": [)" + item + R"(], "n": -1e400})", ""},
        {R"({"items": [)" + item + R"(], "deep": )" + deep + "}", ""},
        {R"({"items": [)" + item + "]}", "[1e309]"},
        {R"({"items": [)" + item + "]}", deep},
    };
    const fs::path view = dir_ / "view.json", removed = dir_ / "removed.json";
    for (const auto& c : kCases) {
        std::ofstream(view) << c.view;
        std::vector<std::string> args = {"--view", view};
        if (!c.removed.empty()) {
            std::ofstream(removed) << c.removed;
            args.insert(args.end(), {"--removed", removed});
        }
        EXPECT_EQ(SaveEntries(args), 2) << c.view.substr(0, 80) << " / " << c.removed.substr(0, 20);
    }
    Open();
    EXPECT_TRUE(Stored().empty());
}

}  // namespace
}  // namespace kmdta::debitlist
