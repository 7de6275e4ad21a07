// The IBAN (ISO 13616): its check digits (ISO 7064 MOD 97-10) and its structure per
// country after the SWIFT IBAN registry, for the countries of the SEPA schemes. An IBAN of
// any other country is refused for SEPA before its structure matters, so the table holds
// the SEPA countries' structures only.
#pragma once

#include <string_view>

namespace standards {

// ISO 7064 MOD 97-10 remainder of a text of digits and capitals (A = 10 ... Z = 35).
int Mod97(std::string_view text);

struct IbanStructure {
    std::string_view country;
    int length;
    // The BBAN (all after country and check digits) in the registry's notation: blocks of
    // a count, "!" (fixed length) and the kind: n digits, a capitals, c capitals or digits.
    std::string_view bban;
};

// The structure of a country's IBAN; nullptr for a country the table does not hold.
const IbanStructure* FindIbanStructure(std::string_view country);

// True when bban has exactly the blocks of pattern ("8!n10!n").
bool MatchesBban(std::string_view pattern, std::string_view bban);

enum class IbanFault {
    None,
    Form,         // not two capitals, two digits and up to 30 capitals or digits
    Length,       // not the length of its country's IBAN
    CheckDigits,  // MOD 97-10 does not give 1
    NotSepa,      // a country outside the SEPA schemes
    NoIban,       // a SEPA territory that uses another country's IBAN (Jersey: GB)
    Bban,         // the account part breaks its country's structure
};

// The first fault of an IBAN given without blanks, in capitals.
IbanFault CheckIban(std::string_view iban);

}  // namespace standards
