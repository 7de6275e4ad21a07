#include "CommonOptions.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"

namespace kmdta::app {

int RecoverSepa(int argc, char** argv) {
    CLI::App cli("Put the entries of the last SEPA run back into the debit list.",
                 "kmdta recover-sepa");
    CommonOptions options;
    AddCommonOptions(cli, options);
    std::int32_t eZahlInst = 0;
    AddInstrumentOption(cli, eZahlInst);
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    int status = 0;
    auto oApp = OpenHost(options, "auto", status);
    if (!oApp) return status;
    CKMDTA addon;
    addon.RecoverSepaLastEntries(*oApp, eZahlInst);
    return ExitStatus(addon.LastCallFailed());
}

}  // namespace kmdta::app
