// CLI11's own messages about a wrong call, in German: the error's kind and its English text
// are looked up in a table, and what the text names (an option, a value, a file) goes into
// the German sentence. A text the table does not know (our own checks already speak German)
// is kept as it is.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace kmdta::app {

// The German sentence for `error`.
std::string GermanUsageError(const CLI::Error& error);

// What the program prints for a wrong call of `command` ("kmdta sepa"): the German
// sentence and where the help is.
std::string UsageFailure(const CLI::Error& error, const std::string& command);

}  // namespace kmdta::app
