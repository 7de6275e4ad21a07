/*
 * Builds demo IBANs through bankids::MakeIban. GermanIban zero-pads the account to ten digits
 * after the bank code; for example, 4567890 becomes 0004567890.
 */
#include "demo/Iban.h"

#include <cstdio>

#include "common/BankIds.h"

namespace kmdta::demo {

std::string MakeIban(const std::string& country, const std::string& bban) {
    return bankids::MakeIban(country, bban);
}

std::string GermanIban(const std::string& blz, long long account) {
    char number[11];
    std::snprintf(number, sizeof number, "%010lld", account);
    return MakeIban("DE", blz + number);
}

}  // namespace kmdta::demo
