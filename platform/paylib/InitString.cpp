/*
 * Reads the initialisation string word by word. Each known word sets the debit format, the
 * transfer format or both on a Formats that starts at the current defaults, and later words
 * override earlier ones.
 */
#include "paylib/InitString.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace paylib {
namespace {

// apply is a plain function pointer, to which the captureless lambdas in kWords convert.
struct Word {
    const char* text;
    void (*apply)(Formats&);
};

constexpr Word kWords[] = {
    {"pain.008.001.08", [](Formats& f) { f.debits = PainFormat::Pain008_001_08; }},
    {"pain.008.001.02", [](Formats& f) { f.debits = PainFormat::Pain008_001_02; }},
    {"pain.001.001.09", [](Formats& f) { f.transfers = PainFormat::Pain001_001_09; }},
    {"pain.001.001.03", [](Formats& f) { f.transfers = PainFormat::Pain001_001_03; }},
    {"legacy",
     [](Formats& f) {
         f.debits = PainFormat::Pain008_001_02;
         f.transfers = PainFormat::Pain001_001_03;
     }},
    {"current", [](Formats& f) { f = Formats{}; }},
};

}  // namespace

std::optional<Formats> ParseInitString(std::string_view init) {
    Formats formats;
    std::string word;
    // An empty word, from consecutive separators or an empty string, is skipped, and the word is
    // cleared before its lookup result is checked.
    auto apply = [&]() {
        if (word.empty()) return true;
        auto it = std::find_if(std::begin(kWords), std::end(kWords),
                               [&](const Word& w) { return word == w.text; });
        word.clear();
        if (it == std::end(kWords)) return false;
        it->apply(formats);
        return true;
    };
    for (char c : init) {
        // Tabs also separate words.
        if (c == ' ' || c == ';' || c == ',' || c == '\t') {
            if (!apply()) return std::nullopt;
        } else {
            word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    // The last word has no separator after it. "Legacy, pain.008.001.08" thus gives .08 debits and
    // .03 transfers.
    if (!apply()) return std::nullopt;
    return formats;
}

}  // namespace paylib
