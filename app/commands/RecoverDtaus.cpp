/*
 * Command "recover-dtaus" builds a CKMDTA add-on and calls RecoverLastEntries on the opened
 * application. The exit status follows LastCallFailed. Unlike dtaus, it installs no run services.
 */
#include "AddonCommand.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"

namespace kmdta::app {
namespace {

class RecoverDtaus : public AddonCommand {
public:
    RecoverDtaus()
        : AddonCommand(
              "recover-dtaus", "die Einträge des letzten DTAUS-Laufs zurückholen",
              "Die Einträge des letzten DTAUS-Laufs wieder in die Lastschriftliste stellen.") {}

private:
    int ExecuteWithDatabase(host::Application& oApp) override {
        CKMDTA addon;
        addon.RecoverLastEntries(oApp);
        return ExitStatus(addon.LastCallFailed());
    }
};

}  // namespace

std::unique_ptr<Command> RecoverDtausCommand() { return std::make_unique<RecoverDtaus>(); }

}  // namespace kmdta::app
