#include <iostream>

#include "CommonOptions.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"

namespace kmdta::app {

int Sepa(int argc, char** argv) {
    CLI::App cli("Create SEPA exchange files from the debit list; the summary goes to stdout.",
                 "kmdta sepa");
    CommonOptions options;
    AddCommonOptions(cli, options);
    std::int32_t eZahlInst = 0;
    AddInstrumentOption(cli, eZahlInst);
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    int status = 0;
    auto oApp = OpenHost(options, "auto", status);
    if (!oApp) return status;
    CKMDTA addon;
    std::string summary = addon.CreateSepaLists(*oApp, eZahlInst);
    host::UI().Progress("");  // clear the progress line before the summary
    if (!summary.empty()) std::cout << summary << "\n";
    return ExitStatus(addon.LastCallFailed());
}

}  // namespace kmdta::app
