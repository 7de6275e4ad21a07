// The initialisation string of sevDTA_Init: which message formats the library writes.
//
// Empty (or "current"): pain.008.001.08 for direct debits, pain.001.001.09 for credit
// transfers. Words separated by blanks, ";" or ",", without regard to case:
//   pain.008.001.08 | pain.008.001.02   format of direct debits
//   pain.001.001.09 | pain.001.001.03   format of credit transfers
//   legacy                               both older formats (.02 and .03)
//   current                              both current formats (the default)
// Any other word makes the initialisation fail, so that a typing error never yields a
// file in a format the bank did not ask for.
#pragma once

#include <optional>
#include <string_view>

#include "paylib/Model.h"

namespace paylib {

struct Formats {
    PainFormat debits = PainFormat::Pain008_001_08;
    PainFormat transfers = PainFormat::Pain001_001_09;

    // The format in which files of the instrument are written.
    PainFormat For(Instrument instrument) const {
        return instrument == Instrument::DirectDebit ? debits : transfers;
    }
};

std::optional<Formats> ParseInitString(std::string_view init);

}  // namespace paylib
