/*
 * Turns CLI11's English parse errors into German sentences. Each row of the table pairs a test of
 * the error's class with a pattern that must match the whole English `what()` text. The first row
 * where both fit wins, and its German template is filled from the pattern's capture groups. The
 * patterns are compiled once, on the first call, and reused after that. A text no row matches is
 * returned as it is for a validation error, and otherwise gets the prefix "Falscher Aufruf: ".
 */
#include "UsageErrors.h"

#include <regex>
#include <vector>

namespace kmdta::app {
namespace {

// Whether `error` is of CLI11's class E (its name is not always the class's: an ExtrasError
// is named after the command).
template <class E>
bool Is(const CLI::Error& error) {
    // Also true for any class derived from E, since dynamic_cast accepts subclasses; a row naming
    // a base class catches its derived errors too.
    return dynamic_cast<const E*>(&error) != nullptr;
}

// One table row: the error class it applies to, the English pattern, and the German template
// filled from that pattern's groups.
struct UsageText {
    bool (*kind)(const CLI::Error&);  // CLI11's error class
    const char* english;              // the whole English text, with the parts it names as groups
    const char* german;               // $1, $2 … stand for the groups
    // When set, group 3 is cleaned before substitution: "->value" mappings are dropped and commas
    // get a following space.
    bool list = false;                // $3 is CLI11's list of choices ("a,b" or "a->0,b->1")
};

// Rows are tried top to bottom and the first match wins, so a specific pattern must come before a
// general one of the same class. "A subcommand is required" would also match "(.+) is required"
// with $1 = "A subcommand"; because it is listed first, it gives "Es fehlt der Befehl." instead.
constexpr UsageText kTexts[] = {
    {&Is<CLI::RequiredError>, "A subcommand is required", "Es fehlt der Befehl."},
    {&Is<CLI::RequiredError>, "Requires at least \\d+ subcommands", "Es fehlt der Befehl."},
    {&Is<CLI::RequiredError>, "(.+) is required", "Es fehlt die Angabe $1."},
    {&Is<CLI::RequiredError>, "Exactly 1 option from \\[(.*)\\].*",
     "Genau eine der Angaben $1 ist nötig."},
    {&Is<CLI::RequiredError>, "At least 1 option from \\[(.*)\\]",
     "Mindestens eine der Angaben $1 ist nötig."},
    {&Is<CLI::ExtrasError>, "The following arguments? (?:was|were) not expected: (.*)",
     "Nicht erwartet: $1 (eine unbekannte Option oder ein Argument zu viel)."},
    {&Is<CLI::ArgumentMismatch>, "(.+): \\d+ required (.+) missing", "Bei $1 fehlt der Wert ($2)."},
    {&Is<CLI::ArgumentMismatch>, "Expected exactly (\\d+) arguments to (.+), got (\\d+)",
     "$2 erwartet genau $1 Werte, angegeben sind $3."},
    {&Is<CLI::ArgumentMismatch>, "Expected at least (\\d+) arguments to (.+), got (\\d+)",
     "$2 erwartet mindestens $1 Werte, angegeben sind $3."},
    {&Is<CLI::ArgumentMismatch>, "(.+): At least (\\d+) required but received (\\d+)",
     "$1 erwartet mindestens $2 Werte, angegeben sind $3."},
    {&Is<CLI::ArgumentMismatch>, "(.+): At Most (\\d+) required but received (\\d+)",
     "$1 erwartet höchstens $2 Werte, angegeben sind $3."},
    {&Is<CLI::ArgumentMismatch>, "(.+) was given a disallowed flag override",
     "$1 nimmt keinen Wert."},
    {&Is<CLI::ValidationError>, "(.+): File does not exist: (.*)",
     "$1: Die Datei $2 gibt es nicht."},
    {&Is<CLI::ValidationError>, "(.+): File is actually a directory: (.*)",
     "$1: $2 ist ein Ordner, keine Datei."},
    {&Is<CLI::ValidationError>, "(.+): Directory does not exist: (.*)",
     "$1: Den Ordner $2 gibt es nicht."},
    {&Is<CLI::ValidationError>, "(.+): Directory is actually a file: (.*)",
     "$1: $2 ist eine Datei, kein Ordner."},
    {&Is<CLI::ValidationError>, "(.+): Path does not exist: (.*)", "$1: $2 gibt es nicht."},
    {&Is<CLI::ValidationError>, "(.+): Path already exists: (.*)", "$1: $2 gibt es schon."},
    {&Is<CLI::ValidationError>, "(.+): (.*) not in \\{(.*)\\}", "$1: '$2' geht nicht; erlaubt: $3.",
     true},
    {&Is<CLI::ValidationError>, "(.+): Check (.*) value in \\{(.*?)\\}.* FAILED",
     "$1: '$2' geht nicht; erlaubt: $3.", true},
    {&Is<CLI::ValidationError>, "(.+): Value (.+) not in range .*",
     "$1: '$2' ist keine Zahl im erlaubten Bereich."},
    {&Is<CLI::ValidationError>, "(.+): Failed parsing (.+) as a .*", "$1: '$2' ist keine Zahl."},
    {&Is<CLI::ValidationError>, "(.+): Value (.+) could not be converted.*",
     "$1: '$2' ist keine gültige Angabe."},
    {&Is<CLI::ConversionError>, "The value (.+) is not an allowed value for (.+)",
     "$2: '$1' geht nicht."},
    {&Is<CLI::ConversionError>, "Could not convert: (.+) = (.*)",
     "$1: '$2' ist keine gültige Angabe."},
    {&Is<CLI::ConversionError>, "(.+): too many inputs for a flag",
     "$1 ist ein Schalter ohne Wert."},
    {&Is<CLI::ConversionError>, "(.+): Should be true/false or a number",
     "$1 erwartet true/false oder eine Zahl."},
    {&Is<CLI::RequiresError>, "(.+) requires (.+)", "$1 geht nur zusammen mit $2."},
    {&Is<CLI::ExcludesError>, "(.+) excludes (.+)", "$1 und $2 schließen einander aus."},
    {&Is<CLI::FileError>, "(.+) was not readable \\(missing\\?\\)",
     "$1 kann nicht gelesen werden."},
    {&Is<CLI::InvalidError>, "(.+): Too many positional arguments.*", "$1: zu viele Argumente."},
};

// A row with its compiled pattern; `text` points into kTexts, which has static storage and so
// outlives the table.
struct Compiled {
    const UsageText* text;
    std::regex english;
};

// Built once, on the first call, in a function-local static whose initialisation C++ runs only
// once even across threads. A malformed pattern would throw std::regex_error at that point.
const std::vector<Compiled>& Table() {
    static const std::vector<Compiled> table = [] {
        std::vector<Compiled> t;
        for (const auto& text : kTexts) t.push_back({&text, std::regex(text.english)});
        return t;
    }();
    return table;
}

}  // namespace

std::string GermanUsageError(const CLI::Error& error) {
    const std::string english = error.what();
    std::smatch m;
    for (const auto& row : Table()) {
        // The class test comes first. regex_match must cover the whole English text, so a pattern
        // fits only messages that have no extra text before or after it.
        if (!row.text->kind(error) || !std::regex_match(english, m, row.english)) continue;
        std::string german = row.text->german;
        // Example: m[3] = "debits->0,transfers->1" becomes "debits,transfers", then "debits,
        // transfers". That text replaces "$3" in the template before format runs, so format never
        // inserts the raw list.
        if (row.text->list) {
            // "debits->0,transfers->1": the names a person types, not what they stand for.
            static const std::regex kValue("->[^,]*"), kComma(","), kThird("\\$3");
            const std::string names =
                std::regex_replace(std::regex_replace(m[3].str(), kValue, ""), kComma, ", ");
            german = std::regex_replace(german, kThird, names);
        }
        // format replaces $1, $2, … with the groups. Example: "--table is required" matches "(.+)
        // is required" and gives "Es fehlt die Angabe --table.".
        return m.format(german);
    }
    // Our own checks speak German already; anything else is named as a wrong call.
    return Is<CLI::ValidationError>(error) ? english : "Falscher Aufruf: " + english;
}

// Example for a missing --table with command "kmdta collect": "Es fehlt die Angabe
// --table.\nHilfe: kmdta collect --help\n", ending in a newline.
std::string UsageFailure(const CLI::Error& error, const std::string& command) {
    return GermanUsageError(error) + "\nHilfe: " + command + " --help\n";
}

}  // namespace kmdta::app
