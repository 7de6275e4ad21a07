/*
 * Checks and converts the single fields of a payment record. IBAN, BIC and creditor id are
 * compacted to capitals without blanks, amounts are parsed into whole cents and formatted back for
 * the file or for people, German dates become ISO dates, and SEPA identifiers are tested against
 * the basic Latin set. The functions share no state. Callers compact an IBAN, BIC or creditor id
 * first, since the matching check expects the compact form.
 */
#include "paylib/Checks.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "paylib/Charset.h"
#include "standards/CreditorId.h"

namespace paylib {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpperAlnum(char c) { return IsUpper(c) || IsDigit(c); }

// Drops only plain blanks, not tabs, and upper-cases byte by byte, so "de12 3456" becomes
// "DE123456".
std::string Compact(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

}  // namespace

std::string NormalisedIban(std::string_view iban) { return Compact(iban); }

std::string NormalisedBic(std::string_view bic) { return Compact(bic); }

bool IsValidBic(std::string_view bic, PainFormat format) {
    if (bic.size() != 8 && bic.size() != 11) return false;
    const bool older = format == PainFormat::Pain008_001_02 || format == PainFormat::Pain001_001_03;
    for (std::size_t i = 0; i < bic.size(); ++i) {
        // Positions 4 and 5 hold the country and must be letters in every format; the older
        // formats demand letters in 0 to 3 as well.
        const bool letter = (i == 4 || i == 5) || (older && i < 4);
        if (!(letter ? IsUpper(bic[i]) : IsUpperAlnum(bic[i]))) return false;
    }
    return !older || (bic[6] != '0' && bic[6] != '1' && bic[7] != 'O');
}

std::optional<std::int64_t> AmountInCents(std::string_view text) {
    text = Trim(text);
    const auto point = text.find('.');
    auto whole = text.substr(0, point);
    auto fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // An empty text or a lone "." gives two empty parts and is refused here; "1." or ".5" pass
    // with one empty part.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    for (std::string_view part : {whole, fraction})
        for (char c : part)
            if (!IsDigit(c)) return std::nullopt;
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    // Nine whole digits times 100 plus 99 fit easily in 64 bits, so the sums below cannot
    // overflow.
    if (fraction.size() > 2 || whole.size() > 9) return std::nullopt;  // max 999999999.99
    std::int64_t cents = 0;
    for (char c : whole) cents = cents * 10 + (c - '0');
    cents *= 100;
    if (fraction.size() >= 1) cents += (fraction[0] - '0') * 10;
    if (fraction.size() == 2) cents += fraction[1] - '0';
    // Zero ("0.00", "000") is refused here; a minus sign never gets this far because it fails the
    // digit test.
    if (cents <= 0) return std::nullopt;
    return cents;
}

// Amounts are formatted for every record of a file: without printf, which costs more than
// the rest of a record's checks. A negative amount (never sent) keeps the printf form.
namespace {

void AppendTwoDigits(std::string& out, std::int64_t n) {
    out.push_back(static_cast<char>('0' + n / 10));
    out.push_back(static_cast<char>('0' + n % 10));
}

std::string NegativeCents(std::int64_t cents) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return buf;
}

}  // namespace

std::string CentsAsDecimal(std::int64_t cents) {
    if (cents < 0) return NegativeCents(cents);
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, cents / 100).ptr;
    std::string out(buf, end);
    out.push_back('.');
    // For 123456 cents the whole part is written as "1234" and the cents as "56", giving
    // "1234.56"; 5 cents gives "0.05".
    AppendTwoDigits(out, cents % 100);
    return out;
}

std::string CentsAsGerman(std::int64_t cents) {
    if (cents < 0) {  // as it always was written
        std::string whole = std::to_string(cents / 100);
        std::string grouped;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back('.');
            grouped.push_back(whole[i]);
        }
        char frac[4];
        std::snprintf(frac, sizeof frac, "%02lld", static_cast<long long>(cents % 100));
        return grouped + "," + frac;
    }
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, cents / 100).ptr;
    const std::size_t digits = static_cast<std::size_t>(end - buf);
    std::string out;
    out.reserve(digits + digits / 3 + 3);
    for (std::size_t i = 0; i < digits; ++i) {
        // A dot goes before each digit that has a multiple of three digits after it, so 123456789
        // cents read "1.234.567,89".
        if (i > 0 && (digits - i) % 3 == 0) out.push_back('.');
        out.push_back(buf[i]);
    }
    out.push_back(',');
    AppendTwoDigits(out, cents % 100);
    return out;
}

std::optional<std::string> IsoDate(std::string_view d) {
    d = Trim(d);
    if (d.size() != 10 || d[2] != '.' || d[5] != '.') return std::nullopt;
    // Positions 2 and 5 are the dots checked above; every other position must be a digit, which
    // keeps std::stoi below from failing.
    for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!IsDigit(d[i])) return std::nullopt;
    const int day = (d[0] - '0') * 10 + (d[1] - '0');
    const int month = (d[3] - '0') * 10 + (d[4] - '0');
    const int year = std::stoi(std::string(d.substr(6)));
    namespace chr = std::chrono;
    const chr::year_month_day date{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                   chr::day{static_cast<unsigned>(day)}};
    // year_month_day::ok rejects days the month lacks, including 29 February outside leap years.
    if (year < 1900 || !date.ok()) return std::nullopt;
    // The result reuses the input's own digits in the order year, month, day, keeping their
    // leading zeros.
    std::string iso(d.substr(6));
    iso += '-';
    iso += d.substr(3, 2);
    iso += '-';
    iso += d.substr(0, 2);
    return iso;
}

std::string NormalisedCreditorId(std::string_view id) { return Compact(id); }

bool IsValidCreditorId(std::string_view id) {
    return standards::CheckCreditorId(id) == standards::CreditorIdFault::None;
}

// The empty check comes first so that front() and back() are never called on an empty id.
bool IsValidSepaId(std::string_view id) {
    return !id.empty() && id.size() <= 35 && IsSepaLatin(id) &&
           id.find(' ') == std::string_view::npos && id.front() != '/' && id.back() != '/' &&
           id.find("//") == std::string_view::npos;
}

}  // namespace paylib
