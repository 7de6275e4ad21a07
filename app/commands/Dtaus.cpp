#include <map>
#include <optional>

#include "CommonOptions.h"
#include "commands/Commands.h"
#include "dtaus/Nachlauf.h"
#include "entry/CKMDTA.h"
#include "spreadsheet/SpreadsheetEngine.h"
#include "ui/frmNachlauf.h"

namespace kmdta::app {

const std::map<std::string, int> kPrintChoices = {
    {"list", dtaus::choice::ListOnly},
    {"note-and-list", dtaus::choice::NoteAndList},
    {"cancel", dtaus::choice::Cancelled},
};

int Dtaus(int argc, char** argv) {
    CLI::App cli("Create the DTAUS exchange file, the list and the accompanying note.",
                 "kmdta dtaus");
    CommonOptions options;
    AddCommonOptions(cli, options);
    int print = 0;
    auto* printOption =
        cli.add_option(
               "--print", print,
               "answer of the post-run dialog without asking: list, note-and-list or cancel")
            ->transform(CLI::CheckedTransformer(kPrintChoices));
    if (auto stop = Parse(cli, argc, argv)) return *stop;
    dtaus::SetPresetChoice(printOption->count() ? std::optional<int>(print) : std::nullopt);

    int status = 0;
    auto oApp = OpenHost(options, "auto", status);
    if (!oApp) return status;
    // Printouts go to the folder beside the database (or the printer its user named); the
    // post-run dialog shows itself when the desktop front end is in use.
    spreadsheet::InstallSpreadsheetEngine(spreadsheet::OptionsBesideDatabase(oApp->GetDatabase()));
    dtaus::SetPostRunDialog(&ui::ShowNachlauf);
    CKMDTA addon;
    addon.CreateLists(*oApp);
    return ExitStatus(addon.LastCallFailed());
}

}  // namespace kmdta::app
