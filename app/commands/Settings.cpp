/*
 * Registers the settings command. It either opens the add-on's settings dialog for the source
 * tables, or, with --show or --set, calls the table-setting functions without any dialog.
 * WithoutDialog decides the path in three places: Prepare skips the screenshot and
 * expression-editor setup, OpenFailed reports through plain Fail, and ExecuteWithDatabase
 * dispatches. --screenshot switches the default front end from gui to batch.
 */
#include "AddonCommand.h"
#include "commands/Commands.h"
#include "commands/TableSettingCli.h"
#include "entry/CKMDTA.h"
#include "hostdb/ExpressionEditorDialog.h"
#include "ui/ShowSettings.h"

namespace kmdta::app {
namespace {

// The dialog, or with --show and --set the table setting without it.
class Settings : public AddonCommand {
public:
    Settings()
        : AddonCommand("settings", "der Einstellungsdialog der Quelltabellen",
                       "Der Einstellungsdialog der Quelltabellen (braucht --database-rights); "
                       "--show und --set lesen und ändern eine Tabelleneinstellung ohne Dialog.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("--screenshot", screenshot_,
                       "den Dialog wie geladen in FILE.png zeichnen und beenden (ohne Bildschirm)")
            ->option_text("FILE.png");
        // With zero values showTable_ stays empty, which ShowTableSettings treats as every table
        // that has a setting.
        show_ =
            cli.add_option("--show", showTable_,
                           "die Einstellung von TABLE (oder jeder Tabelle) Feld für Feld ausgeben")
                ->expected(0, 1)
                ->option_text("[TABLE]");
        // Each --set takes exactly three values, and TakeAll keeps every repetition in one flat
        // vector. For example, "--set A Zweck1 x --set A IBAN y" gives [A, Zweck1, x, A, IBAN, y].
        set_ = cli.add_option("--set", setValues_,
                              "ein Feld der Einstellung von TABLE ändern: POSITION ist 0..20 oder "
                              "der Name, den --show ausgibt; Ausdrücke werden vorher geprüft")
                   ->expected(3)
                   ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                   ->option_text("TABLE POSITION VALUE (repeatable)");
        // --show and --set cannot be combined; CLI11 rejects the pair while parsing.
        show_->excludes(set_);
    }

    bool WithoutDialog() const { return show_->count() || set_->count(); }

    std::optional<int> Prepare() override {
        // Without a dialog, this returns before the screenshot file, the expression editor and the
        // base Prepare are touched.
        if (WithoutDialog()) return std::nullopt;
        // Pictures are made unattended: messages then go to stderr unless --ui says otherwise.
        ui::SetScreenshotFile(screenshot_);
        hostdb::gui::InstallExpressionEditor();
        return AddonCommand::Prepare();
    }

    std::string_view DefaultFrontEnd() const override {
        return screenshot_.empty() ? "gui" : "batch";
    }

    int OpenFailed(const std::string& reason) override {
        // Without a dialog, an open failure is reported through plain Fail instead of the add-on's
        // own handling.
        return WithoutDialog() ? Fail(reason) : AddonCommand::OpenFailed(reason);
    }

    int ExecuteWithDatabase(host::Application& oApp) override {
        auto& db = oApp.GetDatabase();
        // --set is checked before --show; since the two exclude each other, at most one of them
        // applies.
        if (set_->count()) {
            std::vector<SettingChange> changes;
            // Walks the values in steps of three. The i + 2 < size test stops before a trailing
            // group of fewer than three values.
            for (size_t i = 0; i + 2 < setValues_.size(); i += 3)
                changes.push_back({setValues_[i], setValues_[i + 1], setValues_[i + 2]});
            return SetTableSettings(db, changes);
        }
        if (show_->count()) return ShowTableSettings(db, showTable_);
        CKMDTA addon;
        addon.Settings(oApp);
        return ExitStatus(addon.LastCallFailed());
    }

    std::string screenshot_, showTable_;
    std::vector<std::string> setValues_;
    CLI::Option* show_ = nullptr;
    CLI::Option* set_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> SettingsCommand() { return std::make_unique<Settings>(); }

}  // namespace kmdta::app
