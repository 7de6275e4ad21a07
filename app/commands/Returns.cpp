// kmdta returns: the bank's returned direct debits (camt.054 notifications, camt.053
// statements) matched to the archive and acted on; a report lists what was done.
#include "hostreturns/Returns.h"

#include <iostream>

#include "AddonCommand.h"
#include "commands/Commands.h"
#include "host/AutomationError.h"
#include "hostreturns/Report.h"

namespace kmdta::app {
namespace {

using hostreturns::Outcome;

// Prints one processed return as an indented block. The name prefers l.payer and falls back to the
// debtor on the bank's line; if both are empty it prints "(ohne Namen)". An empty mandate prints a
// dash. The line's actions follow, each marked "-", and then its warnings, each marked "!".
void PrintLine(const hostreturns::Line& l) {
    const std::string who = l.payer.empty() ? l.line.debtor : l.payer;
    std::cout << "  " << (who.empty() ? "(ohne Namen)" : who) << ", Mandat "
              << (l.line.mandateId.empty() ? "\u2013" : l.line.mandateId) << ", "
              << host::FormatCurrency(l.line.amount) << " EUR, " << l.reason.code << " "
              << l.reason.text << ": " << hostreturns::OutcomeText(l.outcome) << "\n";
    for (const auto& a : l.actions) std::cout << "    - " << a << "\n";
    for (const auto& w : l.warnings) std::cout << "    ! " << w << "\n";
}

class Returns : public DatabaseCommand {
public:
    Returns()
        : DatabaseCommand(
              "returns", "Rücklastschriften aus Kontoauszügen der Bank verarbeiten",
              "Liest die Bankbenachrichtigungen (camt.054) und Kontoauszüge (camt.053, Versionen "
              "001.02 und 001.08) und ordnet jede zurückgegebene Lastschrift ihrem übertragenen "
              "Eintrag zu: über die Ende-zu-Ende-Referenz, sonst über Mandat, Betrag und "
              "Fälligkeit, wenn genau ein Eintrag passt. Jede Rückgabe wird in der Tabelle "
              "KMDTA_Ruecklastschriften erfasst, die Bestätigung im Quelldatensatz "
              "zurückgenommen (eine Rechnung ist wieder offen); ein erloschenes Mandat wird bei "
              "der nächsten Übernahme übergangen, andere Rückgaben können mit kmdta collect "
              "--returned erneut eingezogen werden. Eine Datei wird ganz oder gar nicht "
              "gespeichert; dieselbe Datei noch einmal zu lesen ändert nichts.") {}

private:
    // files_ is a vector, so FILE takes one or more paths, and each one must exist before the
    // command runs.
    void AddOptions(CLI::App& cli) override {
        cli.add_option("FILE", files_, "camt.054- oder camt.053-Dateien der Bank")
            ->required()
            ->check(CLI::ExistingFile);
    }

    // All files go to ProcessReturns in one call. The rest only reports on the result. The exit
    // status is 1 whenever result.Failed() is true, even if some files were read.
    int ExecuteWithDatabase(host::Application& app) override {
        auto& db = app.GetDatabase();
        const auto result = hostreturns::ProcessReturns(db, files_);
        // Indexed by the Outcome cast to int. The array has four slots, so every Outcome value
        // must convert to 0..3.
        long counts[4] = {};
        for (const auto& l : result.lines) ++counts[static_cast<int>(l.outcome)];
        // A file with an error goes to stderr and prints nothing else. Every other file prints its
        // path, its kind and the number of entries it held.
        for (const auto& f : result.files) {
            if (!f.error.empty()) {
                std::cerr << "kmdta returns: " << f.error << "\n";
                continue;
            }
            std::cout << "Gelesen: " << f.path << " (" << f.kind << ", " << f.entries
                      << " Buchungen)\n";
        }
        std::cout << "Rücklastschriften erfasst: " << counts[int(Outcome::Recorded)] << "\n";
        if (counts[int(Outcome::AlreadyRecorded)])
            std::cout << "Schon erfasst (nichts geändert): "
                      << counts[int(Outcome::AlreadyRecorded)] << "\n";
        for (const auto& l : result.lines)
            if (l.outcome == Outcome::Recorded) PrintLine(l);
        // Unmatched and ambiguous lines are reported together. For example, 2 unmatched and 1
        // ambiguous line give "3" and list those three lines.
        const long open = counts[int(Outcome::Unmatched)] + counts[int(Outcome::Ambiguous)];
        if (open) {
            std::cout << "Nicht zugeordnet (offene Posten, bitte von Hand klären): " << open
                      << "\n";
            for (const auto& l : result.lines)
                if (l.outcome == Outcome::Unmatched || l.outcome == Outcome::Ambiguous)
                    PrintLine(l);
        }
        // Streams whatever WriteReport returns for the result, given the database file name.
        std::cout << "Bericht: " << hostreturns::WriteReport(result, db.DatabaseFileName()) << "\n";
        bool again = false;
        // again becomes true once any recorded line has the CollectAgain consequence. The collect
        // hint is then printed once, however many such lines there are.
        for (const auto& l : result.lines)
            again = again || (l.outcome == Outcome::Recorded &&
                              l.reason.consequence == hostreturns::Consequence::CollectAgain);
        if (again)
            std::cout << "Nächster Schritt: kmdta collect " << ShownFile()
                      << " --table TABELLE --returned --date TT.MM.JJJJ zieht die Rückgaben, "
                         "die erneut eingezogen werden können, noch einmal ein.\n";
        return result.Failed() ? 1 : 0;
    }

    std::vector<std::string> files_;
};

}  // namespace

std::unique_ptr<Command> ReturnsCommand() { return std::make_unique<Returns>(); }

}  // namespace kmdta::app
