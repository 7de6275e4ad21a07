// The field checks of the library: IBAN, BIC, amount, dates and identifiers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "paylib/Model.h"

namespace paylib {

// IBAN without blanks, in capitals. Its checks (check digits, SEPA country, the
// structure of its country's IBAN) are standards::CheckIban.
std::string NormalisedIban(std::string_view iban);

// BIC in capitals without blanks.
std::string NormalisedBic(std::string_view bic);
// A BIC that the schema of format takes: 4 letters or digits for the institution, 2
// letters for the country, 2 letters or digits for the location and an optional branch
// of 3. The formats of 2009 (pain.008.001.02, pain.001.001.03) know only the older form
// of the BIC: letters for the institution, and a location that neither begins with 0 or
// 1 nor ends in O.
bool IsValidBic(std::string_view normalisedBic, PainFormat format);

// "1234.56" in whole cents; nothing for a text that is no amount, not above zero, has
// more than two decimals (trailing zeros aside) or exceeds 999999999.99.
std::optional<std::int64_t> AmountInCents(std::string_view text);
// Cents as "1234.56".
std::string CentsAsDecimal(std::int64_t cents);
// Cents as "1.234,56" for people.
std::string CentsAsGerman(std::int64_t cents);

// "dd.MM.yyyy" (a real calendar day) as "yyyy-MM-dd".
std::optional<std::string> IsoDate(std::string_view germanDate);

// SEPA creditor identifier without blanks (as printed on letters: "DE98 ZZZ 09999999999"),
// in capitals.
std::string NormalisedCreditorId(std::string_view id);
// Country, check digits, business code and national id, with length and national id after
// its country's rule where one is known (standards::CheckCreditorId).
bool IsValidCreditorId(std::string_view normalisedId);

// Identifiers (mandate id, end-to-end id, message and payment-information id): 1 to 35
// characters of the basic Latin set without blanks, neither beginning nor ending with "/"
// and without "//" (EPC rule).
bool IsValidSepaId(std::string_view id);

}  // namespace paylib
