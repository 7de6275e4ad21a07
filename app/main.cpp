// kmdta: the command-line host that opens a host database and calls the add-on.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "commands/Commands.h"
#include "ui/QtUserInteraction.h"

namespace {

struct Command {
    std::string_view name;
    int (*run)(int, char**);
    std::string_view summary;
};

constexpr Command kCommands[] = {
    {"gui", kmdta::app::Gui, "the desktop window: the debit list and every command"},
    {"demo", kmdta::app::Demo, "demo host database, bank data and sample source records in DIR"},
    {"sepa", kmdta::app::Sepa, "create SEPA files from the debit list; summary on stdout"},
    {"recover-sepa", kmdta::app::RecoverSepa, "put the entries of the last SEPA run back"},
    {"save-entries", kmdta::app::SaveEntries, "store a list view (JSON) into the debit list"},
    {"dtaus", kmdta::app::Dtaus, "create the DTAUS file, list and accompanying note"},
    {"recover-dtaus", kmdta::app::RecoverDtaus, "put the entries of the last DTAUS run back"},
    {"settings", kmdta::app::Settings, "the settings dialog of the source tables"},
    {"collect", kmdta::app::Collect, "take the records of a source table into the debit list"},
    {"db", kmdta::app::Db, "the host's own administration (create, add-table, import, ...)"},
    {"bankdata", kmdta::app::BankData,
     "write BLZ.DAT, BIC.DAT and BINFO.DAT from a Bundesbank file"},
};

void Usage(std::ostream& out) {
    out << "Usage: kmdta COMMAND [ARGS...]\n\nCommands:\n";
    for (const auto& c : kCommands) {
        out << "  " << c.name;
        for (size_t i = c.name.size(); i < 15; ++i) out << ' ';
        out << c.summary << "\n";
    }
    out << "\nkmdta DB opens the window as kmdta gui DB does.\n"
           "kmdta COMMAND --help shows the arguments of a command.\n"
           "Exit status: 0 done, 1 the run ended without result, 2 usage error.\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage(std::cerr);
        return 2;
    }
    std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        Usage(std::cout);
        return 0;
    }
    if (name == "--version") {
        std::cout << "kmdta " << KMDTA_VERSION << "\n";
        return 0;
    }
    for (const auto& c : kCommands) {
        if (c.name != name) continue;
        const int status = c.run(argc - 1, argv + 1);
        kmdta::ui::ShutdownQtApplication();
        return status;
    }
    // "kmdta DB" opens the window, as "kmdta gui DB" does.
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::string(name), ec)) {
        const int status = kmdta::app::Gui(argc, argv);
        kmdta::ui::ShutdownQtApplication();
        return status;
    }
    std::cerr << "kmdta: unknown command '" << name << "'\n\n";
    Usage(std::cerr);
    return 2;
}
