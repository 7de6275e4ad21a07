#include "AddonCommand.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"

namespace kmdta::app {
namespace {

class RecoverDtaus : public AddonCommand {
public:
    RecoverDtaus()
        : AddonCommand("recover-dtaus", "put the entries of the last DTAUS run back",
                       "Put the entries of the last DTAUS run back into the debit list.") {}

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
