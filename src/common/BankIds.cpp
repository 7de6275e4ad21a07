#include "common/BankIds.h"

#include <cctype>
#include <string>

namespace kmdta::bankids {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsUpper(c) || IsDigit(c); }

bool AllOf(std::string_view s, bool (*pred)(char)) {
    for (char c : s)
        if (!pred(c)) return false;
    return true;
}

// ISO 7064 MOD 97-10 of a text of digits and letters (A = 10 ... Z = 35).
int Mod97(std::string_view s) {
    int remainder = 0;
    for (char c : s) {
        const int value = IsDigit(c) ? c - '0' : c - 'A' + 10;
        remainder = (value >= 10 ? remainder * 100 : remainder * 10) + value;
        remainder %= 97;
    }
    return remainder;
}

// The IBAN lengths of the countries of the SEPA area.
struct IbanLength {
    const char* country;
    int length;
};
constexpr IbanLength kIbanLengths[] = {
    {"AD", 24}, {"AT", 20}, {"BE", 16}, {"BG", 22}, {"CH", 21}, {"CY", 28}, {"CZ", 24}, {"DE", 22},
    {"DK", 18}, {"EE", 20}, {"ES", 24}, {"FI", 18}, {"FR", 27}, {"GB", 22}, {"GI", 23}, {"GR", 27},
    {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IS", 26}, {"IT", 27}, {"LI", 21}, {"LT", 20}, {"LU", 20},
    {"LV", 21}, {"MC", 27}, {"MT", 31}, {"NL", 18}, {"NO", 15}, {"PL", 28}, {"PT", 25}, {"RO", 24},
    {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"VA", 22},
};

int KnownIbanLength(std::string_view country) {
    for (const auto& l : kIbanLengths)
        if (country == l.country) return l.length;
    return 0;
}

}  // namespace

std::string Compact(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == ' ' || c == '\t') continue;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string IbanProblem(std::string_view iban) {
    const std::string s = Compact(iban);
    if (s.empty()) return "Die IBAN ist leer.";
    if (s.size() < 15 || s.size() > 34 || !IsUpper(s[0]) || !IsUpper(s[1]) || !IsDigit(s[2]) ||
        !IsDigit(s[3]) || !AllOf(s, IsAlnum))
        return "Die IBAN '" + std::string(iban) +
               "' ist keine IBAN: zwei Buchstaben (Land), zwei Prüfziffern, dann 11 bis 30 "
               "Buchstaben oder Ziffern.";
    const int known = KnownIbanLength(std::string_view(s).substr(0, 2));
    if (known && static_cast<int>(s.size()) != known)
        return "Die IBAN '" + std::string(iban) + "' hat " + std::to_string(s.size()) +
               " Stellen; eine IBAN aus " + s.substr(0, 2) + " hat " + std::to_string(known) + ".";
    if (Mod97(s.substr(4) + s.substr(0, 4)) != 1)
        return "Die Prüfziffern der IBAN '" + std::string(iban) +
               "' stimmen nicht: bitte die IBAN vergleichen (Zahlendreher?).";
    return {};
}

std::string BicProblem(std::string_view bic) {
    const std::string s = Compact(bic);
    if (s.empty()) return "Die BIC ist leer.";
    const bool ok = (s.size() == 8 || s.size() == 11) && AllOf(s.substr(0, 6), IsUpper) &&
                    AllOf(s.substr(6), IsAlnum);
    if (!ok)
        return "Die BIC '" + std::string(bic) +
               "' ist ungültig: 8 oder 11 Zeichen, davon vier Buchstaben (Bank), zwei "
               "Buchstaben (Land), dann Buchstaben oder Ziffern.";
    return {};
}

std::string CreditorIdProblem(std::string_view creditorId) {
    const std::string s = Compact(creditorId);
    if (s.empty()) return "Die Gläubiger-Identifikationsnummer ist leer.";
    if (s.size() < 8 || s.size() > 35 || !IsUpper(s[0]) || !IsUpper(s[1]) || !IsDigit(s[2]) ||
        !IsDigit(s[3]) || !AllOf(s, IsAlnum) || (s.starts_with("DE") && s.size() != 18))
        return "Die Gläubiger-Identifikationsnummer '" + std::string(creditorId) +
               "' ist ungültig: zwei Buchstaben (Land), zwei Prüfziffern, drei Zeichen "
               "Geschäftsbereich, dann die nationale Kennung (in Deutschland 18 Zeichen, "
               "etwa DE98ZZZ09999999999).";
    // The business code (characters 5 to 7) is not part of the check.
    if (Mod97(s.substr(7) + s.substr(0, 4)) != 1)
        return "Die Prüfziffern der Gläubiger-Identifikationsnummer '" + std::string(creditorId) +
               "' stimmen nicht: bitte mit dem Schreiben der Bundesbank vergleichen.";
    return {};
}

std::string MakeIban(std::string_view country, std::string_view bban) {
    const std::string c = Compact(country);
    const std::string b = Compact(bban);
    const int check = 98 - Mod97(b + c + "00");  // 2 .. 98
    const char digits[] = {static_cast<char>('0' + check / 10),
                           static_cast<char>('0' + check % 10)};
    return c + std::string(digits, 2) + b;
}

}  // namespace kmdta::bankids
