/*
 * Command "dtaus" installs the run services for the opened database and then runs
 * CKMDTA::CreateLists. The exit status follows the add-on's LastCallFailed. The optional --print
 * value answers the post-run dialog in advance and is handed to dtaus::SetPresetChoice before the
 * base class's own preparation.
 */
#include <map>
#include <optional>

#include "AddonCommand.h"
#include "RunServices.h"
#include "commands/Commands.h"
#include "dtaus/Nachlauf.h"
#include "entry/CKMDTA.h"

namespace kmdta::app {
namespace {

// CheckedTransformer accepts only these keys and turns each into its choice value. Any other word
// is rejected with the list of choices.
const std::map<std::string, int> kPrintChoices = {
    {"list", dtaus::choice::ListOnly},
    {"note-and-list", dtaus::choice::NoteAndList},
    {"cancel", dtaus::choice::Cancelled},
};

class Dtaus : public AddonCommand {
public:
    Dtaus()
        : AddonCommand("dtaus", "DTAUS-Datei, Liste und Begleitzettel erstellen",
                       "Die DTAUS-Austauschdatei, die Liste und den Begleitzettel erstellen.") {}

private:
    void AddOptions(CLI::App& cli) override {
        printOption_ =
            cli.add_option(
                   "--print", print_,
                   "Antwort des Nachlauf-Dialogs ohne Frage: list, note-and-list oder cancel")
                ->transform(CLI::CheckedTransformer(kPrintChoices));
    }

    std::optional<int> Prepare() override {
        // count() tells an absent --print from one that was given, which print_ alone cannot do
        // because it defaults to 0. When the option is absent, nullopt is passed.
        dtaus::SetPresetChoice(printOption_->count() ? std::optional<int>(print_) : std::nullopt);
        return AddonCommand::Prepare();
    }

    int ExecuteWithDatabase(host::Application& oApp) override {
        // Printouts go to the folder beside the database (or the printer its user named); the
        // post-run dialog shows itself when the desktop front end is in use.
        InstallRunServices(oApp.GetDatabase());
        CKMDTA addon;
        addon.CreateLists(oApp);
        return ExitStatus(addon.LastCallFailed());
    }

    int print_ = 0;
    CLI::Option* printOption_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> DtausCommand() { return std::make_unique<Dtaus>(); }

}  // namespace kmdta::app
