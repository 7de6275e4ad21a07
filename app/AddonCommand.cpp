/*
 * Picks and installs the user-interaction front end for add-on commands, and adds the options they
 * share on top of DB. Prepare maps --answer to a host answer and takes --ui, or the subclass's
 * DefaultFrontEnd when --ui is empty. It hands the built front end to host::SetUI and returns no
 * status, so the database is opened only after the front end is in place.
 */
#include "AddonCommand.h"

#include <unistd.h>

#include <iostream>
#include <memory>

#include "host/BatchUI.h"
#include "host/TerminalUI.h"
#include "host/UserInteraction.h"
#include "ui/QtUserInteraction.h"

namespace kmdta::app {
namespace {

// True only when both stdin and stderr are terminals; if either is redirected, "auto" resolves to
// batch.
bool OnTerminal() { return isatty(STDIN_FILENO) && isatty(STDERR_FILENO); }

// The front end by its --ui name ("auto" picks terminal or batch); "gui" falls back to
// that when there is no display.
std::unique_ptr<host::UserInteraction> MakeFrontEnd(std::string_view name, int answer) {
    if (name == "gui") {
        if (ui::DisplayAvailable()) return std::make_unique<ui::QtUserInteraction>();
        std::cerr << "kmdta: no display for --ui gui; messages go to the terminal.\n";
        // Rewriting the name lets the terminal-or-batch choice below serve both a plain "auto" and
        // a gui without a display.
        name = "auto";
    }
    if (name == "auto") name = OnTerminal() ? "terminal" : "batch";
    if (name == "terminal") return std::make_unique<host::TerminalUI>();
    // Every name that is not "terminal" after the rewrites above ends here with BatchUI, so batch
    // is also what any other default name gets.
    return std::make_unique<host::BatchUI>(answer);
}

}  // namespace

void AddonCommand::AddSharedOptions(CLI::App& cli) {
    DatabaseCommand::AddSharedOptions(cli);
    cli.add_option("--ui", ui_,
                   "Oberfläche: gui, terminal oder batch (Vorgabe: terminal an einem Terminal, "
                   "sonst batch)")
        ->check(CLI::IsMember({"gui", "terminal", "batch"}));
    cli.add_option("--answer", answer_,
                   "Oberfläche batch: die Antwort auf jede Ja/Nein-Frage (Vorgabe no)")
        ->check(CLI::IsMember({"yes", "no"}));
    cli.add_flag("--database-rights", OpenWith().databaseRights,
                 "die Datenbank mit Datenbank-Rechten öffnen");
}

std::optional<int> AddonCommand::Prepare() {
    const int answer = answer_ == "yes" ? host::answer::Yes : host::answer::No;
    host::SetUI(MakeFrontEnd(ui_.empty() ? DefaultFrontEnd() : std::string_view(ui_), answer));
    return std::nullopt;
}

int AddonCommand::OpenFailed(const std::string& reason) {
    std::cerr << "kmdta: " << ShownFile() << ": " << reason << "\n";
    return 1;
}

}  // namespace kmdta::app
