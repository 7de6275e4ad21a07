// A fresh host database, opened with database rights, once in each engine: a file in a
// temporary folder and a database on the test server. The folder is there for both.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/Host.h"
#include "hostdb/HostDb.h"
#include "support/Engines.h"
#include "support/ScratchFolder.h"

namespace hostdb::test {

class HostFixture : public ::testing::TestWithParam<kmdta::test::Engine> {
protected:
    void SetUp() override {
        dir_ = scratch_.emplace("hostdb").path();
        const auto target =
            kmdta::test::NewDatabaseTarget(GetParam(), (dir_ / "test.kdb").string());
        if (!target) GTEST_SKIP() << kmdta::test::PgUnavailableReason();
        file_ = *target;
        CreateDatabase(file_);
        Reopen(true);
    }
    bool OnServer() const { return GetParam() == kmdta::test::Engine::PostgreSQL; }
    void TearDown() override {
        app_.reset();
        scratch_.reset();
    }
    void Reopen(bool rights) {
        app_.reset();
        app_ = OpenApplication(file_, {rights});
    }
    host::Database& Db() { return app_->GetDatabase(); }
    host::TablePtr Table(const std::string& name) { return Db().GetTables().Item(name); }
    host::Variant Eval(const std::string& expression) {
        return Db().GetParser().CreateRequest(expression)->Evaluate();
    }
    // Appends a debit list entry and returns its object id.
    std::string AddEntry(const std::string& zahler, const std::string& kz, const std::string& date,
                         const std::string& folge,
                         const std::string& table = "KMDTA_Lastschriften") {
        return AddEntryTo(Table(table), zahler, kz, date, folge);
    }
    // The same through a table object of any connection.
    static std::string AddEntryTo(const host::TablePtr& t, const std::string& zahler,
                                  const std::string& kz, const std::string& date,
                                  const std::string& folge) {
        t->SetRecord(t->DefaultRecord());
        auto& f = t->GetFields();
        f.Item("ZAHLER").SetValue(zahler);
        f.Item("ZahlungsinstrumenteKz").SetValue(kz);
        f.Item("Ausfuehrungsdatum").SetValue(date);
        f.Item("Lastschriftfolge").SetValue(folge);
        t->Insert();
        return t->Oid();
    }

    std::optional<kmdta::test::ScratchFolder> scratch_;
    std::filesystem::path dir_;
    std::string file_;
    std::unique_ptr<host::Application> app_;
};

}  // namespace hostdb::test
