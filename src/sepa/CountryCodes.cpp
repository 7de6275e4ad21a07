/*
 * Turns the country of an address into a two-letter code. A trimmed text of exactly two ASCII
 * letters is taken as a code and put into capitals; any other text is lower-cased and looked up in
 * a fixed table of German, English and some native names, where the first entry with the same name
 * gives the code. A text found nowhere comes back trimmed but unchanged, and an empty or all-blank
 * text gives an empty one. The table holds names with umlauts and ß both as written and
 * transliterated, so "Österreich" and "Oesterreich" both give "AT".
 */
#include "sepa/CountryCodes.h"

#include "common/Text.h"

namespace kmdta::modSepaLists {
namespace {

// `name` must be written in lower case, because the lookup compares the lower-cased input exactly
// with it.
struct CountryName {
    const char* name;  // lower case
    const char* code;
};

// German and English names (and a few native ones) of the SEPA countries and of some
// others that addresses name often.
constexpr CountryName kNames[] = {
    {"deutschland", "DE"},
    {"germany", "DE"},
    {"bundesrepublik deutschland", "DE"},
    {"österreich", "AT"},
    {"oesterreich", "AT"},
    {"austria", "AT"},
    {"schweiz", "CH"},
    {"switzerland", "CH"},
    {"suisse", "CH"},
    {"svizzera", "CH"},
    {"liechtenstein", "LI"},
    {"frankreich", "FR"},
    {"france", "FR"},
    {"italien", "IT"},
    {"italy", "IT"},
    {"italia", "IT"},
    {"spanien", "ES"},
    {"spain", "ES"},
    {"españa", "ES"},
    {"portugal", "PT"},
    {"niederlande", "NL"},
    {"netherlands", "NL"},
    {"the netherlands", "NL"},
    {"holland", "NL"},
    {"belgien", "BE"},
    {"belgium", "BE"},
    {"luxemburg", "LU"},
    {"luxembourg", "LU"},
    {"dänemark", "DK"},
    {"daenemark", "DK"},
    {"denmark", "DK"},
    {"schweden", "SE"},
    {"sweden", "SE"},
    {"norwegen", "NO"},
    {"norway", "NO"},
    {"finnland", "FI"},
    {"finland", "FI"},
    {"island", "IS"},
    {"iceland", "IS"},
    {"irland", "IE"},
    {"ireland", "IE"},
    {"vereinigtes königreich", "GB"},
    {"vereinigtes koenigreich", "GB"},
    {"großbritannien", "GB"},
    {"grossbritannien", "GB"},
    {"united kingdom", "GB"},
    {"great britain", "GB"},
    {"england", "GB"},
    {"schottland", "GB"},
    {"scotland", "GB"},
    {"wales", "GB"},
    {"nordirland", "GB"},
    {"northern ireland", "GB"},
    {"polen", "PL"},
    {"poland", "PL"},
    {"tschechien", "CZ"},
    {"tschechische republik", "CZ"},
    {"czechia", "CZ"},
    {"czech republic", "CZ"},
    {"slowakei", "SK"},
    {"slovakia", "SK"},
    {"ungarn", "HU"},
    {"hungary", "HU"},
    {"slowenien", "SI"},
    {"slovenia", "SI"},
    {"kroatien", "HR"},
    {"croatia", "HR"},
    {"rumänien", "RO"},
    {"rumaenien", "RO"},
    {"romania", "RO"},
    {"bulgarien", "BG"},
    {"bulgaria", "BG"},
    {"griechenland", "GR"},
    {"greece", "GR"},
    {"zypern", "CY"},
    {"cyprus", "CY"},
    {"malta", "MT"},
    {"estland", "EE"},
    {"estonia", "EE"},
    {"lettland", "LV"},
    {"latvia", "LV"},
    {"litauen", "LT"},
    {"lithuania", "LT"},
    {"monaco", "MC"},
    {"san marino", "SM"},
    {"vatikanstadt", "VA"},
    {"vatikan", "VA"},
    {"vatican city", "VA"},
    {"holy see", "VA"},
    {"andorra", "AD"},
    {"gibraltar", "GI"},
    {"jersey", "JE"},
    {"guernsey", "GG"},
    {"isle of man", "IM"},
    {"insel man", "IM"},
    {"albanien", "AL"},
    {"albania", "AL"},
    {"moldau", "MD"},
    {"moldawien", "MD"},
    {"moldova", "MD"},
    {"montenegro", "ME"},
    {"nordmazedonien", "MK"},
    {"north macedonia", "MK"},
    {"serbien", "RS"},
    {"serbia", "RS"},
    {"türkei", "TR"},
    {"tuerkei", "TR"},
    {"turkey", "TR"},
    {"vereinigte staaten", "US"},
    {"usa", "US"},
    {"united states", "US"},
    {"united states of america", "US"},
    {"kanada", "CA"},
    {"canada", "CA"},
};

// Only ASCII letters count: "ö" is two bytes in UTF-8, and without this test it would pass the
// length check and be taken for a code.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The view points into the caller's text; an all-blank text gives an empty view instead of
// computing with npos.
std::string_view Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string CountryCode(std::string_view sLand) {
    const std::string_view land = Trimmed(sLand);
    // Any pair of ASCII letters counts as a code, whether the table knows it or not.
    if (land.size() == 2 && IsAsciiLetter(land[0]) && IsAsciiLetter(land[1])) {
        std::string code(land);
        // Clearing bit 0x20 puts an ASCII letter into capitals: 'c' (0x63) becomes 'C' (0x43), and
        // a capital stays as it is.
        for (char& c : code) c = static_cast<char>(c & ~0x20);
        return code;
    }
    // A linear walk through the table; the input is lower-cased once, and no table name is empty,
    // so an empty text matches none.
    const std::string lower = text::Lower(land);
    for (const auto& n : kNames)
        if (lower == n.name) return n.code;
    // An unknown name is returned as given, only trimmed, so that it does not turn into another
    // country's code.
    return std::string(land);
}

}  // namespace kmdta::modSepaLists
