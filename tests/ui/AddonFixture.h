// A fresh host database in a temporary folder, opened with database rights and bound to the
// add-on's globals as an entry method would; messages go to a scripted front end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/CAddonError.h"
#include "common/Globals.h"
#include "host/ScriptedUI.h"
#include "hostdb/HostDb.h"
#include "support/ScratchFolder.h"
#include "ui/QtUserInteraction.h"

namespace kmdta::test {

class AddonFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ui::EnsureQtApplication(true);
        dir_ = scratch_.emplace("ui").path();
        file_ = (dir_ / "test.kdb").string();
        hostdb::CreateDatabase(file_);
        app_ = hostdb::OpenApplication(file_, {true});
        auto script = std::make_unique<host::ScriptedUI>();
        ui_ = script.get();
        previousUi_ = host::SetUI(std::move(script));
        gApp = app_.get();
        gDB = &app_->GetDatabase();
        gAddonName = "Lastschriften";
        gVersion = "Version 2.1.0.37";
        gErr = std::make_unique<CAddonError>();
    }
    void TearDown() override {
        host::SetUI(std::move(previousUi_));
        gErr.reset();
        gApp = nullptr;
        gDB = nullptr;
        app_.reset();
        scratch_.reset();
    }

    host::TablePtr Table(const std::string& name) { return gDB->GetTables().Item(name); }

    std::optional<ScratchFolder> scratch_;
    std::filesystem::path dir_;
    std::string file_;
    std::unique_ptr<host::Application> app_;
    host::ScriptedUI* ui_ = nullptr;
    std::unique_ptr<host::UserInteraction> previousUi_;
};

}  // namespace kmdta::test
