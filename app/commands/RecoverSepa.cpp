/*
 * Command "recover-sepa", on the SEPA base class: it calls CKMDTA::RecoverSepaLastEntries with the
 * base's eZahlInst_ and turns LastCallFailed into the exit status. No run services are installed.
 */
#include "AddonCommand.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"

namespace kmdta::app {
namespace {

class RecoverSepa : public SepaAddonCommand {
public:
    RecoverSepa()
        : SepaAddonCommand(
              "recover-sepa", "die Einträge des letzten SEPA-Laufs zurückholen",
              "Die Einträge des letzten SEPA-Laufs wieder in die Lastschriftliste stellen.") {}

private:
    int ExecuteWithDatabase(host::Application& oApp) override {
        CKMDTA addon;
        addon.RecoverSepaLastEntries(oApp, eZahlInst_);
        return ExitStatus(addon.LastCallFailed());
    }
};

}  // namespace

std::unique_ptr<Command> RecoverSepaCommand() { return std::make_unique<RecoverSepa>(); }

}  // namespace kmdta::app
