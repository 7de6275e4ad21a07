// The records of a DTAUS exchange file (direct debits in Euro): the A record, two blocks
// of C record per entry and the E record, each block 128 characters of Windows-1252.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/Variant.h"

namespace kmdta::dtaus {

constexpr size_t kBlockSize = 128;

// The creditor's base data (texts as stored, UTF-8).
struct Auftraggeber {
    std::string sBLZ;
    std::string sKontobezeichnung;
    std::string sKontoNr;
};

// One entry of the debit list as the file needs it.
struct CEntry {
    std::string sBLZ;     // payer's bank code, as stored
    std::string sKtoNr;   // payer's account number
    std::string sZahler;  // payer name
    std::int64_t lCents = 0;
    std::string sErstzeile;
    std::string sZweitzeile;
};

// Field formats.
std::string Name27(std::string_view utf8);  // umlauts replaced, trimmed, padded/cut to 27
std::string Num10(std::string_view text);   // trimmed, zero-filled, last 10 characters
std::string Digits(std::uint64_t value, size_t width);  // zero-filled, cut from the left
std::string DDMMYY(const host::Date& d);
std::string DDMMYYYY(const host::Date& d);

// The numeric value of an account number or bank code text, read like a leading number:
// blanks are skipped, reading stops at the first character that is not a digit.
std::uint64_t LeadingNumber(std::string_view text);

std::string ARecord(const Auftraggeber& a, const host::Date& today);
std::array<std::string, 2> CRecord(const Auftraggeber& a, const CEntry& e);
std::string ERecord(std::uint64_t lCount, std::uint64_t lKontoSumme, std::uint64_t lBLZSumme,
                    std::uint64_t lBetragSumme);

}  // namespace kmdta::dtaus
