#include <CLI/CLI.hpp>
#include <iostream>

#include "commands/db/DbCommands.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {

// kmdta db company DB [KEY [VALUE]]
int Company(int argc, char** argv) {
    std::string keys;
    for (const auto& k : hostdb::CompanyKeys()) keys += (keys.empty() ? "" : ", ") + k;
    CLI::App cli(
        "Show or set the company data that AbsenderName() and the other initiator "
        "functions read. Keys: " +
            keys + ".",
        "kmdta db company");
    std::string file, key, value;
    cli.add_option("DB", file, "the database file")->required();
    auto* keyOpt = cli.add_option("KEY", key, "one key; without it all are shown");
    auto* valueOpt = cli.add_option("VALUE", value, "the new value");
    valueOpt->needs(keyOpt);
    if (auto stop = ParseArgs(cli, argc, argv)) return *stop;

    return WithDatabase("company", file, [&](host::Application& app) {
        if (valueOpt->count()) {
            hostdb::SetCompanyData(app, key, value);
            return 0;
        }
        if (keyOpt->count()) {
            auto v = hostdb::CompanyData(app, key);
            if (!v) return Fail("company", "'" + key + "' is not set");
            std::cout << *v << "\n";
            return 0;
        }
        for (const auto& k : hostdb::CompanyKeys()) {
            auto v = hostdb::CompanyData(app, k);
            std::cout << k << ": " << (v ? *v : "(not set)") << "\n";
        }
        return 0;
    });
}

}  // namespace kmdta::app::db
