// The text rules of the DTAUS file: code page, umlauts, fixed-width fields, amounts. Any
// entry gives records of exactly 128 characters without control characters, and an amount
// that is read comes back the same from its sum text.
#include "FuzzSupport.h"
#include "dtaus/Amount.h"
#include "dtaus/ConvertUmlauts.h"
#include "dtaus/DtausRecords.h"
#include "host/Windows1252.h"

using namespace kmdta;

namespace {

void CheckRecord(const std::string& record, const char* which) {
    if (record.size() != dtaus::kBlockSize)
        fuzz::Violated(std::string(which) + " record of " + std::to_string(record.size()) +
                       " characters");
    for (unsigned char c : record)
        if (c < 0x20 || c == 0x7F)
            fuzz::Violated(std::string(which) + " record holds a control character");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto f = fuzz::Fields(fuzz::AsText(data, size));
    const auto at = [&](std::size_t i) -> const std::string& { return fuzz::FieldAt(f, i); };

    // The code page: one byte per character, no control characters, stable when converted
    // back and forth.
    const std::string cp = host::ToWindows1252(at(0));
    for (unsigned char c : cp)
        if (c < 0x20 || c == 0x7F) fuzz::Violated("control character in the code-page text");
    if (host::ToWindows1252(host::FromWindows1252(cp)) != cp)
        fuzz::Violated("code-page text changes when converted back and forth");
    std::string umlauts(fuzz::AsText(data, size));
    dtaus::ConvertUmlauts(umlauts);

    const dtaus::Auftraggeber a{at(1), at(2), at(3)};
    dtaus::CEntry e{at(4), at(5), at(6), 0, at(8), at(9)};
    const auto cents = dtaus::AmountInCents(host::Variant(at(7)));
    if (cents) {
        if (*cents < 0) fuzz::Violated("negative amount read from '" + at(7) + "'");
        const auto again = dtaus::AmountInCents(host::Variant(dtaus::SumText(*cents)));
        if (again != cents) fuzz::Violated("sum text of '" + at(7) + "' reads differently");
        e.lCents = *cents;
    }
    if (dtaus::Name27(at(6)).size() != 27) fuzz::Violated("name field not 27 characters");
    if (dtaus::Num10(at(5)).size() != 10) fuzz::Violated("number field not 10 characters");
    (void)dtaus::LeadingNumber(at(5));

    const host::Date today = host::Date::FromParts(2026, 12, 13);
    CheckRecord(dtaus::ARecord(a, today), "A");
    const auto c = dtaus::CRecord(a, e);
    CheckRecord(c[0], "first C");
    CheckRecord(c[1], "second C");
    CheckRecord(dtaus::ERecord(dtaus::LeadingNumber(at(10)), dtaus::LeadingNumber(at(5)),
                               dtaus::LeadingNumber(at(4)), static_cast<std::uint64_t>(e.lCents)),
                "E");
    return 0;
}
