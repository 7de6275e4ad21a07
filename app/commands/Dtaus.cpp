#include <iostream>

#include "CommonOptions.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"

namespace kmdta::app {

int Dtaus(int argc, char** argv) {
    CLI::App cli("Create the DTAUS exchange file, the list and the accompanying note.",
                 "kmdta dtaus");
    CommonOptions options;
    AddCommonOptions(cli, options);
    std::string print;
    cli.add_option("--print", print,
                   "what to print after the run without asking: list, note-and-list or cancel")
        ->check(CLI::IsMember({"list", "note-and-list", "cancel"}));
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    if (!print.empty()) {
        // The post-run dialog cannot be answered from the command line in this build.
        std::cerr << "kmdta dtaus: --print is not available in this build yet.\n";
        return 1;
    }

    int status = 0;
    auto oApp = OpenHost(options, "auto", status);
    if (!oApp) return status;
    CKMDTA addon;
    addon.CreateLists(*oApp);
    return ExitStatus(addon.LastCallFailed());
}

}  // namespace kmdta::app
