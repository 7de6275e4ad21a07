/*
 * Registers db company, which shows or sets the company data. With KEY and VALUE it checks check
 * digits for IBAN, SWIFTBIC and GlaeubigerID and stores the value only if the check passes. With
 * KEY alone it prints that value, and with no arguments it lists every key and flags stored values
 * that fail their check. The key list in the help text is built from hostdb::CompanyKeys when the
 * command is constructed.
 */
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
// Keys are compared after hostdb::Fold on both sides, so a key typed in a different form that Fold
// treats the same is still checked.
constexpr Checked kChecked[] = {
    {"IBAN", bankids::IbanProblem},
    {"SWIFTBIC", bankids::BicProblem},
    {"GlaeubigerID", bankids::CreditorIdProblem},
};

// Empty for a valid value, a value that is empty or a key without a check.
std::string ProblemOf(const std::string& key, const std::string& value) {
    // An empty value is never checked, so clearing a checked key is accepted.
    if (value.empty()) return {};
    for (const auto& c : kChecked)
        if (hostdb::Fold(c.key) == hostdb::Fold(key)) return c.problem(value);
    return {};
}

std::string KeyList() {
    std::string keys;
    // Joins the keys with ", " and puts no separator before the first one.
    for (const auto& k : hostdb::CompanyKeys()) keys += (keys.empty() ? "" : ", ") + k;
    return keys;
}

// kmdta db company DB [KEY [VALUE]]
class Company : public DbCommand {
public:
    Company()
        : DbCommand("company",
                    "die Firmendaten (den Auftraggeber der Zahlungen) zeigen oder setzen",
                    "Die Firmendaten zeigen oder setzen, die AbsenderName() und die anderen "
                    "Absender-Funktionen lesen. Schlüssel: " +
                        KeyList() +
                        ". IBAN, SWIFTBIC und GlaeubigerID werden abgelehnt, wenn ihre Prüfziffern "
                        "falsch sind.") {}

private:
    void AddOptions(CLI::App& cli) override {
        keyOption_ = cli.add_option("KEY", key_, "ein Schlüssel; ohne ihn werden alle gezeigt");
        valueOption_ = cli.add_option("VALUE", value_, "der neue Wert");
        // VALUE is accepted only together with KEY.
        valueOption_->needs(keyOption_);
    }

    int ExecuteWithDatabase(host::Application& app) override {
        if (valueOption_->count()) {
            if (auto problem = ProblemOf(key_, value_); !problem.empty())
                return Fail(problem + " Nichts geändert.");
            hostdb::SetCompanyData(app, key_, value_);
            return 0;
        }
        if (keyOption_->count()) {
            auto v = hostdb::CompanyData(app, key_);
            // An unset key is an error that includes the command for setting it.
            if (!v)
                return Fail("'" + key_ + "' ist nicht gesetzt (kmdta db company " + ShownFile() +
                            " " + key_ + " WERT).");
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
    }

    std::string key_, value_;
    CLI::Option* keyOption_ = nullptr;
    CLI::Option* valueOption_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> CompanyCommand() { return std::make_unique<Company>(); }

}  // namespace kmdta::app::db
