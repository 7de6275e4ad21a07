#include <CLI/CLI.hpp>
#include <iostream>

#include "commands/db/DbCommands.h"
#include "common/BankIds.h"
#include "hostdb/HostDb.h"
#include "hostdb/Names.h"

namespace kmdta::app::db {
namespace {

// The keys whose values carry check digits, and their check.
struct Checked {
    const char* key;
    std::string (*problem)(std::string_view);
};
constexpr Checked kChecked[] = {
    {"IBAN", bankids::IbanProblem},
    {"SWIFTBIC", bankids::BicProblem},
    {"GlaeubigerID", bankids::CreditorIdProblem},
};

// Empty for a valid value, a value that is empty or a key without a check.
std::string ProblemOf(const std::string& key, const std::string& value) {
    if (value.empty()) return {};
    for (const auto& c : kChecked)
        if (hostdb::Fold(c.key) == hostdb::Fold(key)) return c.problem(value);
    return {};
}

}  // namespace

// kmdta db company DB [KEY [VALUE]]
int Company(int argc, char** argv) {
    std::string keys;
    for (const auto& k : hostdb::CompanyKeys()) keys += (keys.empty() ? "" : ", ") + k;
    CLI::App cli(
        "Show or set the company data that AbsenderName() and the other initiator "
        "functions read. Keys: " +
            keys +
            ". IBAN, SWIFTBIC and GlaeubigerID are refused when their check digits are "
            "wrong.",
        "kmdta db company");
    std::string file, key, value;
    cli.add_option("DB", file, "the database file")->required();
    auto* keyOpt = cli.add_option("KEY", key, "one key; without it all are shown");
    auto* valueOpt = cli.add_option("VALUE", value, "the new value");
    valueOpt->needs(keyOpt);
    if (auto stop = ParseArgs(cli, argc, argv)) return *stop;

    return WithDatabase("company", file, [&](host::Application& app) {
        if (valueOpt->count()) {
            if (auto problem = ProblemOf(key, value); !problem.empty())
                return Fail("company", problem + " Nichts geändert.");
            hostdb::SetCompanyData(app, key, value);
            return 0;
        }
        if (keyOpt->count()) {
            auto v = hostdb::CompanyData(app, key);
            if (!v)
                return Fail("company", "'" + key + "' ist nicht gesetzt (kmdta db company " + file +
                                           " " + key + " WERT).");
            std::cout << *v << "\n";
            return 0;
        }
        for (const auto& k : hostdb::CompanyKeys()) {
            auto v = hostdb::CompanyData(app, k);
            std::cout << k << ": " << (v ? *v : "(nicht gesetzt)");
            if (v)
                if (auto problem = ProblemOf(k, *v); !problem.empty())
                    std::cout << "  << ungültig: " << problem;
            std::cout << "\n";
        }
        return 0;
    });
}

}  // namespace kmdta::app::db
