/*
 * Registers the save-entries command, which saves a list view (JSON) into the debit list. Prepare
 * parses the view file and, if --removed is given, the file of removed object IDs.
 * ExecuteWithDatabase passes both to the add-on's SaveDebitEntries and then writes both files
 * back. Without --removed, the empty NoIds collection is passed in place of the removed IDs. A
 * layout error in either file ends the run early with status 2.
 */
#include <iostream>
#include <memory>

#include "AddonCommand.h"
#include "ListViewJson.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"

namespace kmdta::app {
namespace {

// Without --removed the host hands over an empty collection.
class NoIds : public host::Collection {
public:
    int Count() const override { return 0; }
    host::Variant Item(int) const override { return {}; }
    void Remove(int) override {}
};

class SaveEntries : public AddonCommand {
public:
    SaveEntries()
        : AddonCommand("save-entries",
                       "eine Listenansicht (JSON) in der Lastschriftliste speichern",
                       "Eine Listenansicht (JSON) in der Lastschriftliste speichern: entfernte IDs "
                       "werden gelöscht, neue Einträge gespeichert und ihre Objekt-IDs in die "
                       "Datei der Ansicht zurückgeschrieben.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("--view", viewFile_, "die Listenansicht: {\"items\": [[11 Texte], ...]}")
            ->required()
            ->check(CLI::ExistingFile)
            ->option_text("VIEW.json");
        cli.add_option("--removed", removedFile_,
                       "aus der Ansicht entfernte Objekt-IDs: [\"id\", ...]")
            ->check(CLI::ExistingFile)
            ->option_text("IDS.json");
    }

    std::optional<int> Prepare() override {
        try {
            view_ = std::make_unique<ListViewJson>(viewFile_);
            // removed_ stays null without --removed; ExecuteWithDatabase tests it to choose NoIds
            // instead.
            if (!removedFile_.empty()) removed_ = std::make_unique<CollectionJson>(removedFile_);
        } catch (const JsonLayoutError& e) {
            // Returns 2 without calling AddonCommand::Prepare, so the base preparation never runs
            // for a malformed file.
            Fail(e.what());
            return 2;
        }
        return AddonCommand::Prepare();
    }

    int ExecuteWithDatabase(host::Application& oApp) override {
        NoIds none;
        CKMDTA addon;
        // The cast is needed because the conditional's two branches have different types; both are
        // passed as host::Collection.
        addon.SaveDebitEntries(oApp, *view_,
                               removed_ ? static_cast<host::Collection&>(*removed_) : none);

        // What the call did stays done, also after an error: the files show it.
        try {
            // Both files are written back even if SaveDebitEntries reported a failure. Whatever it
            // changed in the view and the ID list is therefore kept on disk.
            view_->Save();
            if (removed_) removed_->Save();
        } catch (const JsonLayoutError& e) {
            // A write error takes precedence: its Fail status replaces the add-on's result.
            return Fail(e.what());
        }
        // Reached only when both saves succeed, so the status reflects the add-on call alone.
        return ExitStatus(addon.LastCallFailed());
    }

    std::string viewFile_, removedFile_;
    std::unique_ptr<ListViewJson> view_;
    std::unique_ptr<CollectionJson> removed_;
};

}  // namespace

std::unique_ptr<Command> SaveEntriesCommand() { return std::make_unique<SaveEntries>(); }

}  // namespace kmdta::app
