// The bank identifiers a SEPA payment carries: IBAN (ISO 13616; check digits, a country of
// the SEPA schemes, the length and structure of its country's IBAN), BIC (ISO 9362) and the
// SEPA creditor identifier (check digits; length and national part after its country's
// rule where one is known). The rules are those of standards/, which the payment library
// checks as well. Each check gives an empty text for a valid value and
// otherwise the reason, in German, as a user reads it. Blanks are ignored and letters may be
// given in either case, so "de07 2505 0180 ..." is read like "DE072505..".
#pragma once

#include <string>
#include <string_view>

namespace kmdta::bankids {

std::string IbanProblem(std::string_view iban);
std::string BicProblem(std::string_view bic);
// The BIC of an account: may be empty, except for an IBAN of a SEPA country outside the EEA.
std::string AccountBicProblem(std::string_view iban, std::string_view bic);
std::string CreditorIdProblem(std::string_view creditorId);

inline bool IsValidIban(std::string_view iban) { return IbanProblem(iban).empty(); }
inline bool IsValidBic(std::string_view bic) { return BicProblem(bic).empty(); }
inline bool IsValidCreditorId(std::string_view id) { return CreditorIdProblem(id).empty(); }

// The value without blanks, letters in upper case: the form the checks read.
std::string Compact(std::string_view value);

// The IBAN of a country code and a national account number (BBAN), with its check digits.
std::string MakeIban(std::string_view country, std::string_view bban);

}  // namespace kmdta::bankids
