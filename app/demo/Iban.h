// IBANs for the demo's accounts (check digits from common/BankIds).
#pragma once

#include <string>

namespace kmdta::demo {

// The IBAN of a country code and its national account number (BBAN).
std::string MakeIban(const std::string& country, const std::string& bban);
// A German IBAN from bank code and account number (padded to ten digits).
std::string GermanIban(const std::string& blz, long long account);

}  // namespace kmdta::demo
