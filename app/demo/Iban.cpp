#include "demo/Iban.h"

#include <cctype>
#include <cstdio>

namespace kmdta::demo {

std::string MakeIban(const std::string& country, const std::string& bban) {
    // Letters count as 10..35; the country code and "00" move behind the BBAN.
    const std::string rearranged = bban + country + "00";
    int remainder = 0;
    for (char c : rearranged) {
        const int value = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        remainder = (value >= 10 ? remainder * 100 : remainder * 10) + value;
        remainder %= 97;
    }
    const int check = 98 - remainder;  // 2 .. 98
    const char digits[] = {static_cast<char>('0' + check / 10),
                           static_cast<char>('0' + check % 10)};
    return country + std::string(digits, 2) + bban;
}

std::string GermanIban(const std::string& blz, long long account) {
    char number[11];
    std::snprintf(number, sizeof number, "%010lld", account);
    return MakeIban("DE", blz + number);
}

}  // namespace kmdta::demo
