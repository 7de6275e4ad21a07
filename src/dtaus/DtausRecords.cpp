/*
 * Builds the fixed-width 128-byte blocks of a DTAUS file from the base data and the list entries.
 * Texts are converted to Windows-1252, then trimmed, cut or padded. Numbers are zero-filled to
 * their width. Each record joins its fields through Record, which asserts in debug builds that
 * they fill exactly one block.
 */
#include "dtaus/DtausRecords.h"

#include <cassert>
#include <initializer_list>

#include "dtaus/ConvertUmlauts.h"
#include "host/Windows1252.h"

namespace kmdta::dtaus {
namespace {

using host::ToWindows1252;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Puts a text into a fixed width: cut when longer, padded with blanks when shorter.
std::string Fixed(std::string_view s, size_t width) {
    // Fixed("AB", 4) gives "AB  ", and Fixed("ABCDE", 4) gives "ABCD".
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string Two(int v) { return Digits(static_cast<std::uint64_t>(v), 2); }

std::string Blanks(size_t n) { return std::string(n, ' '); }

// Joins the fields of one record; together they must fill the record exactly.
std::string Record(std::initializer_list<std::string> fields, size_t size) {
    std::string out;
    out.reserve(size);
    for (const auto& f : fields) out += f;
    assert(out.size() == size);
    return out;
}

}  // namespace

std::string Name27(std::string_view utf8) {
    // The text is converted before ConvertUmlauts runs, so it sees one byte per character.
    // Trimming comes after, so leading blanks still take up some of its 27 scanned positions.
    std::string sWork = ToWindows1252(utf8);
    ConvertUmlauts(sWork);
    return Fixed(Trim(sWork), 27);
}

std::string Num10(std::string_view text) {
    // " 12345 " becomes "000000000012345", whose last 10 characters are "0000012345". A text
    // longer than 10 characters loses its leading characters.
    std::string s = "0000000000" + ToWindows1252(Trim(text));
    return s.substr(s.size() - 10);
}

std::string Digits(std::uint64_t value, size_t width) {
    std::string s = std::to_string(value);
    // Digits(2024, 2) gives "24", and Digits(7, 3) gives "007".
    if (s.size() < width) return std::string(width - s.size(), '0') + s;
    return s.substr(s.size() - width);
}

std::string DDMMYY(const host::Date& d) {
    auto p = d.Split();
    return Two(p.day) + Two(p.month) + Two(p.year % 100);
}

std::string DDMMYYYY(const host::Date& d) {
    auto p = d.Split();
    return Two(p.day) + Two(p.month) + Digits(static_cast<std::uint64_t>(p.year), 4);
}

std::uint64_t LeadingNumber(std::string_view text) {
    std::uint64_t v = 0;
    for (char c : text) {
        // "12 34" reads as 1234 and "123A4" reads as 123. A text that does not start with a digit
        // reads as 0.
        if (c == ' ' || c == '\t') continue;
        if (c < '0' || c > '9') break;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

std::string ARecord(const Auftraggeber& a, const host::Date& today) {
    // The field widths are 4+1+2+8+8+27+6+4+10+10+15+8+24+1, which adds up to 128.
    return Record({"0128", "A", "LK", Fixed(ToWindows1252(a.sBLZ), 8), "00000000",
                   Name27(a.sKontobezeichnung), DDMMYY(today), Blanks(4), Num10(a.sKontoNr),
                   "0000000000", Blanks(15), DDMMYYYY(today), Blanks(24), "1"},
                  kBlockSize);
}

std::array<std::string, 2> CRecord(const Auftraggeber& a, const CEntry& e) {
    const std::string sBLZ = Fixed(ToWindows1252(a.sBLZ), 8);
    const std::string sZahler = Name27(e.sZahler);
    // The record is 256 characters long; its length field counts 245 of them.
    std::string first =
        Record({"0245", "C", sBLZ, Fixed(ToWindows1252(e.sBLZ), 8), Num10(e.sKtoNr),
                "0000000000000", "05", "000", Blanks(1), "00000000000", sBLZ, Num10(a.sKontoNr),
                Digits(static_cast<std::uint64_t>(e.lCents), 11), Blanks(3), sZahler, Blanks(8)},
               kBlockSize);
    // The second block holds 27+27+1+2+2+2+27+2+27+11 = 128 characters, and the payer name appears
    // in it again.
    std::string second = Record({Name27(a.sKontobezeichnung), Name27(e.sErstzeile), "1", Blanks(2),
                                 "02", "01", sZahler, "02", Name27(e.sZweitzeile), Blanks(11)},
                                kBlockSize);
    return {std::move(first), std::move(second)};
}

std::string ERecord(std::uint64_t lCount, std::uint64_t lKontoSumme, std::uint64_t lBLZSumme,
                    std::uint64_t lBetragSumme) {
    // Digits cuts each count and sum from the left to its width, so a sum too large for 17 or 13
    // digits keeps only its lowest digits.
    return Record(
        {"0128", "E", Blanks(5), Digits(lCount, 7), "0000000000000", Digits(lKontoSumme, 17),
         Digits(lBLZSumme, 17), Digits(lBetragSumme, 13), Blanks(51)},
        kBlockSize);
}

}  // namespace kmdta::dtaus
