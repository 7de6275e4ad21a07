// kmdta db: the host's own administration, one subcommand per file in commands/db/.
#include <iostream>
#include <string_view>

#include "commands/Commands.h"
#include "commands/db/DbCommands.h"

namespace kmdta::app {
namespace {

struct Subcommand {
    std::string_view name;
    int (*run)(int, char**);
    std::string_view usage;
};

constexpr Subcommand kSubcommands[] = {
    {"create", db::Create, "create DB"},
    {"add-table", db::AddTable, "add-table DB TABLE FIELD:TYPE[=DEFAULT]... [--display TEXT]"},
    {"add-index", db::AddIndex, "add-index DB TABLE NAME FIELD..."},
    {"tables", db::Tables, "tables DB"},
    {"fields", db::Fields, "fields DB TABLE"},
    {"import", db::Import,
     "import DB TABLE FILE.csv [--map \"Spalte=FELD,...\"] [--encoding E] [--separator S]"},
    {"delete", db::Delete, "delete DB TABLE (--filter EXPRESSION | --all)"},
    {"export", db::Export, "export DB TABLE [--format csv|json] [--index NAME]"},
    {"property", db::Property, "property DB NAME [VALUE] [--table T | --private | --var]"},
    {"company", db::Company, "company DB [KEY [VALUE]]"},
};

void Usage(std::ostream& out) {
    out << "Usage: kmdta db SUBCOMMAND ARGS...\n\n";
    for (const auto& s : kSubcommands) out << "  kmdta db " << s.usage << "\n";
    out << "\nkmdta db SUBCOMMAND --help shows the arguments of a subcommand.\n";
}

}  // namespace

int Db(int argc, char** argv) {
    if (argc < 2) {
        Usage(std::cerr);
        return 2;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        Usage(std::cout);
        return 0;
    }
    for (const auto& s : kSubcommands)
        if (s.name == name) return s.run(argc - 1, argv + 1);
    std::cerr << "kmdta db: unknown subcommand '" << name << "'\n\n";
    Usage(std::cerr);
    return 2;
}

}  // namespace kmdta::app
