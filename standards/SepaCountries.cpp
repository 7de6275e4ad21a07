#include "standards/SepaCountries.h"

#include <algorithm>
#include <iterator>

namespace standards {
namespace {

struct SepaCountry {
    std::string_view code;
    bool eea;
};

// The EPC's list of SEPA scheme countries as of March 2025 (Albania and Montenegro joined
// in November 2024, North Macedonia and Moldova in March 2025), sorted by code. Territories
// with an ISO code of their own are listed beside their country: they use its IBAN
// (Åland FI; the French ones FR; Guernsey, Jersey and the Isle of Man GB), Gibraltar has
// its own.
constexpr SepaCountry kSepaCountries[] = {
    {"AD", false}, {"AL", false}, {"AT", true},  {"AX", true},  {"BE", true},  {"BG", true},
    {"BL", false}, {"CH", false}, {"CY", true},  {"CZ", true},  {"DE", true},  {"DK", true},
    {"EE", true},  {"ES", true},  {"FI", true},  {"FR", true},  {"GB", false}, {"GF", true},
    {"GG", false}, {"GI", false}, {"GP", true},  {"GR", true},  {"HR", true},  {"HU", true},
    {"IE", true},  {"IM", false}, {"IS", true},  {"IT", true},  {"JE", false}, {"LI", true},
    {"LT", true},  {"LU", true},  {"LV", true},  {"MC", false}, {"MD", false}, {"ME", false},
    {"MF", true},  {"MK", false}, {"MQ", true},  {"MT", true},  {"NL", true},  {"NO", true},
    {"PL", true},  {"PM", false}, {"PT", true},  {"RE", true},  {"RO", true},  {"SE", true},
    {"SI", true},  {"SK", true},  {"SM", false}, {"VA", false}, {"YT", true},
};

const SepaCountry* Find(std::string_view code) {
    auto it = std::lower_bound(std::begin(kSepaCountries), std::end(kSepaCountries), code,
                               [](const SepaCountry& c, std::string_view k) { return c.code < k; });
    return (it != std::end(kSepaCountries) && it->code == code) ? &*it : nullptr;
}

}  // namespace

bool IsSepaCountry(std::string_view code) { return Find(code) != nullptr; }

bool IsInEea(std::string_view code) {
    const SepaCountry* c = Find(code);
    return c && c->eea;
}

}  // namespace standards
