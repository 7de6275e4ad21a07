/*
 * Validates IBANs against the registry structures of the SEPA countries, and supplies the MOD
 * 97-10 arithmetic and the block-pattern matcher that the creditor identifier check also uses.
 * CheckIban tests form, length, check digits, SEPA membership, its own structure and the BBAN in
 * that order, and returns the first fault it finds. FindIbanStructure and MatchesBban serve it
 * from the sorted kStructures table.
 */
#include "standards/Iban.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "standards/SepaCountries.h"

namespace standards {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The SWIFT IBAN registry's structures of the SEPA countries with an IBAN of their own,
// sorted by country code.
constexpr IbanStructure kStructures[] = {
    {"AD", 24, "4!n4!n12!c"},       {"AL", 28, "8!n16!c"},       {"AT", 20, "5!n11!n"},
    {"BE", 16, "3!n7!n2!n"},        {"BG", 22, "4!a4!n2!n8!c"},  {"CH", 21, "5!n12!c"},
    {"CY", 28, "3!n5!n16!c"},       {"CZ", 24, "4!n6!n10!n"},    {"DE", 22, "8!n10!n"},
    {"DK", 18, "4!n9!n1!n"},        {"EE", 20, "2!n2!n11!n1!n"}, {"ES", 24, "4!n4!n1!n1!n10!n"},
    {"FI", 18, "3!n11!n"},          {"FR", 27, "5!n5!n11!c2!n"}, {"GB", 22, "4!a6!n8!n"},
    {"GI", 23, "4!a15!c"},          {"GR", 27, "3!n4!n16!c"},    {"HR", 21, "7!n10!n"},
    {"HU", 28, "3!n4!n1!n15!n1!n"}, {"IE", 22, "4!a6!n8!n"},     {"IS", 26, "4!n2!n6!n10!n"},
    {"IT", 27, "1!a5!n5!n12!c"},    {"LI", 21, "5!n12!c"},       {"LT", 20, "5!n11!n"},
    {"LU", 20, "3!n13!c"},          {"LV", 21, "4!a13!c"},       {"MC", 27, "5!n5!n11!c2!n"},
    {"MD", 24, "2!c18!c"},          {"ME", 22, "3!n13!n2!n"},    {"MK", 19, "3!n10!c2!n"},
    {"MT", 31, "4!a5!n18!c"},       {"NL", 18, "4!a10!n"},       {"NO", 15, "4!n6!n1!n"},
    {"PL", 28, "8!n16!n"},          {"PT", 25, "4!n4!n11!n2!n"}, {"RO", 24, "4!a16!c"},
    {"SE", 24, "3!n16!n1!n"},       {"SI", 19, "5!n8!n2!n"},     {"SK", 24, "4!n6!n10!n"},
    {"SM", 27, "1!a5!n5!n12!c"},    {"VA", 22, "3!n15!n"},
};

}  // namespace

// Folds in one character at a time, so the remainder stays below 97 and no big number is built: a
// digit shifts by 10, and a capital, which stands for two decimal digits, shifts by 100. For "1A",
// r becomes 1, then (100 + 10) % 97 = 13. Only digits and capitals give meaningful results, and
// both checkers verify the form before calling this.
int Mod97(std::string_view text) {
    int r = 0;
    for (char c : text) {
        if (IsDigit(c)) {
            r = (r * 10 + (c - '0')) % 97;
        } else {
            r = (r * 100 + (c - 'A' + 10)) % 97;
        }
    }
    return r;
}

const IbanStructure* FindIbanStructure(std::string_view country) {
    // This is a binary search, so kStructures must stay sorted by country code or lookups fail.
    auto it =
        std::lower_bound(std::begin(kStructures), std::end(kStructures), country,
                         [](const IbanStructure& s, std::string_view k) { return s.country < k; });
    return (it != std::end(kStructures) && it->country == country) ? &*it : nullptr;
}

bool MatchesBban(std::string_view pattern, std::string_view bban) {
    std::size_t p = 0, b = 0;
    while (p < pattern.size()) {
        std::size_t count = 0;
        while (p < pattern.size() && IsDigit(pattern[p])) count = count * 10 + (pattern[p++] - '0');
        if (p < pattern.size() && pattern[p] == '!') ++p;
        // A block without a count, a pattern that ends after its count, or fewer characters left
        // than the block needs is a mismatch. For "8!n10!n", an 18-digit BBAN passes 8 and then 10
        // digits and ends with b equal to its size.
        if (p >= pattern.size() || count == 0 || bban.size() - b < count) return false;
        const char kind = pattern[p++];
        for (std::size_t i = 0; i < count; ++i, ++b) {
            const char c = bban[b];
            const bool ok = kind == 'n'   ? IsDigit(c)
                            : kind == 'a' ? IsUpper(c)
                            : kind == 'c' ? IsUpper(c) || IsDigit(c)
                                          : false;
            if (!ok) return false;
        }
    }
    return b == bban.size();
}

IbanFault CheckIban(std::string_view iban) {
    if (iban.size() < 5 || iban.size() > 34 || !IsUpper(iban[0]) || !IsUpper(iban[1]) ||
        !IsDigit(iban[2]) || !IsDigit(iban[3]) ||
        !std::all_of(iban.begin(), iban.end(), [](char c) { return IsUpper(c) || IsDigit(c); }))
        return IbanFault::Form;
    const std::string_view country = iban.substr(0, 2);
    const IbanStructure* s = FindIbanStructure(country);
    // The length is checked only for countries in the table. Any other code goes on to the check
    // digits and then fails as NotSepa or NoIban.
    if (s && static_cast<int>(iban.size()) != s->length) return IbanFault::Length;
    // Country and check digits go to the end: MOD 97-10 of the rearranged text is 1.
    std::string rearranged(iban.substr(4));
    rearranged += iban.substr(0, 4);
    if (Mod97(rearranged) != 1) return IbanFault::CheckDigits;
    if (!IsSepaCountry(country)) return IbanFault::NotSepa;
    if (!s) return IbanFault::NoIban;
    if (!MatchesBban(s->bban, iban.substr(4))) return IbanFault::Bban;
    return IbanFault::None;
}

}  // namespace standards
