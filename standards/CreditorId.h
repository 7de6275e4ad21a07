// The SEPA creditor identifier: country, check digits, business code (three characters
// of the creditor's choice, not part of the check) and the national identifier. The check
// digits are ISO 7064 MOD 97-10 over the national identifier and the country; where a
// country's rule is known, length and national identifier follow it as well.
#pragma once

#include <string_view>

namespace standards {

struct CreditorIdRule {
    std::string_view country;
    int length;                 // of the whole identifier
    std::string_view national;  // the national identifier in the IBAN registry's notation
};

// The rule of a country; nullptr where only the generic check applies.
const CreditorIdRule* FindCreditorIdRule(std::string_view country);

enum class CreditorIdFault {
    None,
    Form,         // not two capitals, two digits, three and then up to 28 capitals or digits
    Length,       // not the length of its country's identifiers
    National,     // national identifier not of its country's form
    CheckDigits,  // MOD 97-10 does not give 1
};

// The first fault of an identifier given without blanks, in capitals.
CreditorIdFault CheckCreditorId(std::string_view id);

}  // namespace standards
