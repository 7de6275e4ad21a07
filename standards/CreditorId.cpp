/*
 * Checks a SEPA creditor identifier in a fixed order: first its outward form, then its length and
 * national part for a country in the rule table, and last the MOD 97-10 check digits. The national
 * part is matched with MatchesBban and the check digits are computed with Mod97; both come from
 * the IBAN code.
 */
#include "standards/CreditorId.h"

#include <algorithm>
#include <string>

#include "standards/Iban.h"

namespace standards {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Sorted by country code. Germany (Deutsche Bundesbank) and Austria (Oesterreichische
// Nationalbank): eleven digits after the business code.
constexpr CreditorIdRule kRules[] = {
    {"AT", 18, "11!n"},
    {"DE", 18, "11!n"},
};

}  // namespace

const CreditorIdRule* FindCreditorIdRule(std::string_view country) {
    for (const auto& r : kRules)
        if (r.country == country) return &r;
    return nullptr;
}

CreditorIdFault CheckCreditorId(std::string_view id) {
    if (id.size() < 8 || id.size() > 35 || !IsUpper(id[0]) || !IsUpper(id[1]) || !IsDigit(id[2]) ||
        !IsDigit(id[3]) ||
        !std::all_of(id.begin() + 4, id.end(), [](char c) { return IsUpper(c) || IsDigit(c); }))
        return CreditorIdFault::Form;
    // Characters 4 to 6 are the business code, so the national identifier starts at index 7, and
    // the business code never enters the check.
    const std::string_view national = id.substr(7);
    if (const CreditorIdRule* rule = FindCreditorIdRule(id.substr(0, 2))) {
        if (static_cast<int>(id.size()) != rule->length) return CreditorIdFault::Length;
        if (!MatchesBban(rule->national, national)) return CreditorIdFault::National;
    }
    std::string checked(national);
    checked += id.substr(0, 4);
    return Mod97(checked) == 1 ? CreditorIdFault::None : CreditorIdFault::CheckDigits;
}

}  // namespace standards
