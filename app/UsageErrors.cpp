#include "UsageErrors.h"

#include <regex>
#include <vector>

namespace kmdta::app {
namespace {

struct UsageText {
    const char* kind;     // CLI11's error class (Error::get_name())
    const char* english;  // the whole English text, with the parts it names as groups
    const char* german;   // $1, $2 … stand for the groups
    bool namesOnly = false;  // $3 lists "name->value" pairs: only the names are shown
};

constexpr UsageText kTexts[] = {
    {"RequiredError", "A subcommand is required", "Es fehlt der Befehl."},
    {"RequiredError", "Requires at least \\d+ subcommands", "Es fehlt der Befehl."},
    {"RequiredError", "(.+) is required", "Es fehlt die Angabe $1."},
    {"RequiredError", "Exactly 1 option from \\[(.*)\\].*",
     "Genau eine der Angaben $1 ist nötig."},
    {"RequiredError", "At least 1 option from \\[(.*)\\]",
     "Mindestens eine der Angaben $1 ist nötig."},
    {"ExtrasError", "The following arguments? (?:was|were) not expected: (.*)",
     "Nicht erwartet: $1 (eine unbekannte Option oder ein Argument zu viel)."},
    {"ArgumentMismatch", "(.+): \\d+ required (.+) missing", "Bei $1 fehlt der Wert ($2)."},
    {"ArgumentMismatch", "Expected exactly (\\d+) arguments to (.+), got (\\d+)",
     "$2 erwartet genau $1 Werte, angegeben sind $3."},
    {"ArgumentMismatch", "Expected at least (\\d+) arguments to (.+), got (\\d+)",
     "$2 erwartet mindestens $1 Werte, angegeben sind $3."},
    {"ArgumentMismatch", "(.+): At least (\\d+) required but received (\\d+)",
     "$1 erwartet mindestens $2 Werte, angegeben sind $3."},
    {"ArgumentMismatch", "(.+): At Most (\\d+) required but received (\\d+)",
     "$1 erwartet höchstens $2 Werte, angegeben sind $3."},
    {"ArgumentMismatch", "(.+) was given a disallowed flag override", "$1 nimmt keinen Wert."},
    {"ValidationError", "(.+): File does not exist: (.*)", "$1: Die Datei $2 gibt es nicht."},
    {"ValidationError", "(.+): File is actually a directory: (.*)",
     "$1: $2 ist ein Ordner, keine Datei."},
    {"ValidationError", "(.+): Directory does not exist: (.*)",
     "$1: Den Ordner $2 gibt es nicht."},
    {"ValidationError", "(.+): Directory is actually a file: (.*)",
     "$1: $2 ist eine Datei, kein Ordner."},
    {"ValidationError", "(.+): Path does not exist: (.*)", "$1: $2 gibt es nicht."},
    {"ValidationError", "(.+): Path already exists: (.*)", "$1: $2 gibt es schon."},
    {"ValidationError", "(.+): (.*) not in \\{(.*)\\}", "$1: '$2' geht nicht; erlaubt: $3."},
    {"ValidationError", "(.+): Check (.*) value in \\{(.*?)\\}.* FAILED",
     "$1: '$2' geht nicht; erlaubt: $3.", true},
    {"ValidationError", "(.+): Value (.+) not in range .*",
     "$1: $2 liegt außerhalb des erlaubten Bereichs."},
    {"ValidationError", "(.+): Failed parsing (.+) as a .*", "$1: '$2' ist keine Zahl."},
    {"ValidationError", "(.+): Value (.+) could not be converted.*",
     "$1: '$2' ist keine gültige Angabe."},
    {"ConversionError", "The value (.+) is not an allowed value for (.+)",
     "$2: '$1' geht nicht."},
    {"ConversionError", "Could not convert: (.+) = (.*)", "$1: '$2' ist keine gültige Angabe."},
    {"ConversionError", "(.+): too many inputs for a flag", "$1 ist ein Schalter ohne Wert."},
    {"ConversionError", "(.+): Should be true/false or a number",
     "$1 erwartet true/false oder eine Zahl."},
    {"RequiresError", "(.+) requires (.+)", "$1 geht nur zusammen mit $2."},
    {"ExcludesError", "(.+) excludes (.+)", "$1 und $2 schließen einander aus."},
    {"FileError", "(.+) was not readable \\(missing\\?\\)", "$1 kann nicht gelesen werden."},
    {"InvalidError", "(.+): Too many positional arguments.*", "$1: zu viele Argumente."},
};

struct Compiled {
    const UsageText* text;
    std::regex english;
};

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
    const std::string kind = error.get_name();
    const std::string english = error.what();
    std::smatch m;
    for (const auto& row : Table()) {
        if (kind != row.text->kind || !std::regex_match(english, m, row.english)) continue;
        std::string german = row.text->german;
        if (row.text->namesOnly) {
            // "debits->0,transfers->1": the names a person types, not what they stand for.
            static const std::regex kValue("->[^,]*"), kThird("\\$3");
            german = std::regex_replace(german, kThird, std::regex_replace(m[3].str(), kValue, ""));
        }
        return m.format(german);
    }
    // Our own checks speak German already; anything else is named as a wrong call.
    return kind == "ValidationError" ? english : "Falscher Aufruf: " + english;
}

std::string UsageFailure(const CLI::Error& error, const std::string& command) {
    return GermanUsageError(error) + "\nHilfe: " + command + " --help\n";
}

}  // namespace kmdta::app
