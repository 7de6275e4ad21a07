#include "AddonCommand.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"

namespace kmdta::app {
namespace {

class RecoverSepa : public SepaAddonCommand {
public:
    RecoverSepa()
        : SepaAddonCommand("recover-sepa", "put the entries of the last SEPA run back",
                           "Put the entries of the last SEPA run back into the debit list.") {}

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
