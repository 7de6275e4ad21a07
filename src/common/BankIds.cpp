/*
 * Checks IBANs, BICs and SEPA creditor identifiers and builds IBANs. Each check first compacts the
 * input, then maps the fault reported by standards/ to a German message that quotes the input as
 * the user typed it, and returns an empty text when the value is valid. The IsValid helpers in the
 * header only test for that empty result. MakeIban derives the two check digits from the remainder
 * mod 97 of the account number followed by the country and "00".
 */
#include "common/BankIds.h"

#include <cctype>
#include <string>

#include "standards/CreditorId.h"
#include "standards/Iban.h"
#include "standards/SepaCountries.h"

namespace kmdta::bankids {
namespace {

// Plain ASCII ranges, so the result does not depend on the locale.
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsUpper(c) || IsDigit(c); }

bool AllOf(std::string_view s, bool (*pred)(char)) {
    for (char c : s)
        if (!pred(c)) return false;
    return true;
}

}  // namespace

std::string Compact(std::string_view value) {
    std::string out;
    for (char c : value) {
        // Only spaces and tabs are dropped; other separators such as "-" stay and fail the checks.
        if (c == ' ' || c == '\t') continue;
        // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative
        // values.
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string IbanProblem(std::string_view iban) {
    using standards::IbanFault;
    const std::string s = Compact(iban);
    if (s.empty()) return "Die IBAN ist leer.";
    const std::string quoted = "Die IBAN '" + std::string(iban) + "'";
    // s is not empty here; a one-character input gives a one-character country.
    const std::string country = s.substr(0, 2);
    switch (standards::CheckIban(s)) {
        case IbanFault::None:
            return {};
        case IbanFault::Form:
            return quoted +
                   " ist keine IBAN: zwei Buchstaben (Land), zwei Prüfziffern, dann bis zu 30 "
                   "Buchstaben oder Ziffern.";
        case IbanFault::Length:
            // The count is of the compacted text. For example, "DE12 3456" is counted as 8
            // characters.
            return quoted + " hat " + std::to_string(s.size()) + " Stellen; eine IBAN aus " +
                   country + " hat " +
                   std::to_string(standards::FindIbanStructure(country)->length) + ".";
        case IbanFault::CheckDigits:
            return "Die Prüfziffern der IBAN '" + std::string(iban) +
                   "' stimmen nicht: bitte die IBAN vergleichen (Zahlendreher?).";
        case IbanFault::NotSepa:
            return quoted + " ist aus " + country +
                   ", das nicht zum SEPA-Raum gehört: SEPA-Zahlungen sind dorthin nicht "
                   "möglich.";
        case IbanFault::NoIban:
            return quoted + ": " + country + " hat keine eigene IBAN.";
        case IbanFault::Bban:
            return quoted + " hat nicht den Aufbau einer IBAN aus " + country +
                   ": bitte die Kontonummer vergleichen.";
    }
    // Reached only for a fault value that no case lists.
    return {};
}

std::string AccountBicProblem(std::string_view iban, std::string_view bic) {
    // A BIC that is given is checked for its form even where none is required.
    if (!Compact(bic).empty()) return BicProblem(bic);
    const std::string country = Compact(iban).substr(0, 2);
    if (!standards::NeedsBic(country)) return {};
    return "Für ein Konto in " + country +
           " (außerhalb des EWR) ist die BIC Pflicht: bitte die BIC angeben.";
}

std::string BicProblem(std::string_view bic) {
    const std::string s = Compact(bic);
    if (s.empty()) return "Die BIC ist leer.";
    // For example, "ABCDDEFF" passes: eight characters, the first six letters, then two letters or
    // digits. A 9-character BIC or one starting with digits fails.
    const bool ok = (s.size() == 8 || s.size() == 11) && AllOf(s.substr(0, 6), IsUpper) &&
                    AllOf(s.substr(6), IsAlnum);
    if (!ok)
        return "Die BIC '" + std::string(bic) +
               "' ist ungültig: 8 oder 11 Zeichen, davon vier Buchstaben (Bank), zwei "
               "Buchstaben (Land), dann Buchstaben oder Ziffern.";
    return {};
}

std::string CreditorIdProblem(std::string_view creditorId) {
    using standards::CreditorIdFault;
    const std::string s = Compact(creditorId);
    if (s.empty()) return "Die Gläubiger-Identifikationsnummer ist leer.";
    switch (standards::CheckCreditorId(s)) {
        case CreditorIdFault::None:
            return {};
        case CreditorIdFault::Form:
        // These three faults share one message that explains the whole expected structure.
        case CreditorIdFault::Length:
        case CreditorIdFault::National:
            return "Die Gläubiger-Identifikationsnummer '" + std::string(creditorId) +
                   "' ist ungültig: zwei Buchstaben (Land), zwei Prüfziffern, drei Zeichen "
                   "Geschäftsbereich, dann die nationale Kennung (in Deutschland 18 Zeichen, "
                   "nach dem Geschäftsbereich 11 Ziffern, etwa DE98ZZZ09999999999).";
        case CreditorIdFault::CheckDigits:
            // The business code (characters 5 to 7) is not part of the check.
            return "Die Prüfziffern der Gläubiger-Identifikationsnummer '" +
                   std::string(creditorId) +
                   "' stimmen nicht: bitte mit dem Schreiben der Bundesbank vergleichen.";
    }
    return {};
}

std::string MakeIban(std::string_view country, std::string_view bban) {
    const std::string c = Compact(country);
    const std::string b = Compact(bban);
    // A remainder of 0 to 96 gives check digits 98 down to 2, so both stay two digits.
    const int check = 98 - standards::Mod97(b + c + "00");  // 2 .. 98
    // For example, a check of 7 gives "07".
    const char digits[] = {static_cast<char>('0' + check / 10),
                           static_cast<char>('0' + check % 10)};
    return c + std::string(digits, 2) + b;
}

}  // namespace kmdta::bankids
