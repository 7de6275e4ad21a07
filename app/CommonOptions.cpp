/*
 * Takes add-on commands from arguments to an open host. AddCommonOptions binds DB, --ui, --answer
 * and --database-rights into a CommonOptions. Parse turns CLI11's help and usage errors into exit
 * statuses. OpenHost installs the chosen front end and then opens the database. Front ends are
 * looked up by name in the kFrontEnds table, and each entry builds its UserInteraction from the
 * options. OpenHost reports failures on stderr, returns null and sets status to 1.
 */
#include "CommonOptions.h"

#include <unistd.h>

#include <iostream>

#include "host/BatchUI.h"
#include "host/TerminalUI.h"
#include "hostdb/HostDb.h"
#include "ui/QtUserInteraction.h"

namespace kmdta::app {
namespace {

// Any value other than "yes" counts as No; the --answer check admits only yes or no.
int YesNo(const CommonOptions& o) {
    return o.answer == "yes" ? host::answer::Yes : host::answer::No;
}

const FrontEnd kFrontEnds[] = {
    {"gui",
     [](const CommonOptions& o) -> std::unique_ptr<host::UserInteraction> {
         if (ui::DisplayAvailable()) return std::make_unique<ui::QtUserInteraction>();
         std::cerr << "kmdta: no display for --ui gui; messages go to the terminal.\n";
         // Without a display, gui falls back as "auto" would: terminal when stdin and stderr are
         // terminals, else batch with the --answer value.
         if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO))
             return std::make_unique<host::TerminalUI>();
         return std::make_unique<host::BatchUI>(YesNo(o));
     }},
    {"terminal",
     [](const CommonOptions&) -> std::unique_ptr<host::UserInteraction> {
         return std::make_unique<host::TerminalUI>();
     }},
    {"batch",
     [](const CommonOptions& o) -> std::unique_ptr<host::UserInteraction> {
         return std::make_unique<host::BatchUI>(YesNo(o));
     }},
};

const FrontEnd* Find(std::string_view name) {
    for (const auto& f : kFrontEnds)
        if (f.name == name) return &f;
    return nullptr;
}

std::string_view AutoFrontEnd() {
    return isatty(STDIN_FILENO) && isatty(STDERR_FILENO) ? "terminal" : "batch";
}

}  // namespace

void AddCommonOptions(CLI::App& app, CommonOptions& options) {
    app.add_option("DB", options.database, "the host database file")
        ->required()
        ->check(CLI::ExistingFile);
    app.add_option("--ui", options.ui,
                   "front end: gui, terminal or batch (default: terminal on a terminal, else "
                   "batch)")
        ->check(CLI::IsMember({"gui", "terminal", "batch"}));
    app.add_option("--answer", options.answer,
                   "batch front end: the answer to every Yes/No question (default no)")
        ->check(CLI::IsMember({"yes", "no"}));
    app.add_flag("--database-rights", options.databaseRights,
                 "open the database with database rights");
}

std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // app.exit prints the help and returns its exit code, which is 0 for CallForHelp.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        // The error message is printed by app.exit, but the status returned is fixed at 2 whatever
        // code CLI11 gives.
        return 2;
    }
    return std::nullopt;
}

std::unique_ptr<host::Application> OpenHost(const CommonOptions& options,
                                            std::string_view defaultUi, int& status) {
    std::string_view name = options.ui.empty() ? defaultUi : std::string_view(options.ui);
    // Only the default is corrected: a defaultUi of "auto" or one with no table entry becomes
    // terminal or batch. A name given by --ui is kept as it is, so a name missing from the table
    // reaches the message below.
    if (options.ui.empty() && (name == "auto" || !Find(name))) name = AutoFrontEnd();
    const FrontEnd* frontEnd = Find(name);
    if (!frontEnd) {
        std::cerr << "kmdta: the front end '" << name << "' is not available in this build.\n";
        status = 1;
        return nullptr;
    }
    // The front end is installed before OpenApplication runs, and it stays installed even when the
    // open fails.
    host::SetUI(frontEnd->make(options));

    try {
        hostdb::OpenOptions open;
        open.databaseRights = options.databaseRights;
        // Only databaseRights is set here; every other open option keeps its default.
        return hostdb::OpenApplication(options.database, open);
    } catch (const std::exception& e) {
        std::cerr << "kmdta: " << options.database << ": " << e.what() << "\n";
        status = 1;
        return nullptr;
    }
}

}  // namespace kmdta::app
