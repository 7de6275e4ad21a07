#include <iostream>
#include <memory>

#include "CommonOptions.h"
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
}  // namespace

int SaveEntries(int argc, char** argv) {
    CLI::App cli(
        "Store a debit list view (JSON) into the debit list: removed ids are deleted, new "
        "items stored and their object ids written back into the view file.",
        "kmdta save-entries");
    CommonOptions options;
    AddCommonOptions(cli, options);
    std::string viewFile, removedFile;
    cli.add_option("--view", viewFile, "the list view: {\"items\": [[11 texts], ...]}")
        ->required()
        ->check(CLI::ExistingFile)
        ->option_text("VIEW.json");
    cli.add_option("--removed", removedFile, "object ids removed from the view: [\"id\", ...]")
        ->check(CLI::ExistingFile)
        ->option_text("IDS.json");
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    std::unique_ptr<ListViewJson> view;
    std::unique_ptr<CollectionJson> removed;
    try {
        view = std::make_unique<ListViewJson>(viewFile);
        if (!removedFile.empty()) removed = std::make_unique<CollectionJson>(removedFile);
    } catch (const JsonLayoutError& e) {
        std::cerr << "kmdta save-entries: " << e.what() << "\n";
        return 2;
    }

    int status = 0;
    auto oApp = OpenHost(options, "auto", status);
    if (!oApp) return status;
    NoIds none;
    CKMDTA addon;
    addon.SaveDebitEntries(*oApp, *view, removed ? static_cast<host::Collection&>(*removed) : none);

    // What the call did stays done, also after an error: the files show it.
    try {
        view->Save();
        if (removed) removed->Save();
    } catch (const JsonLayoutError& e) {
        std::cerr << "kmdta save-entries: " << e.what() << "\n";
        return 1;
    }
    return ExitStatus(addon.LastCallFailed());
}

}  // namespace kmdta::app
