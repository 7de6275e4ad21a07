// How the window shows numbers, amounts and account identifiers: German forms whatever the
// system's locale ("100.000", "1.234,50 €"), an IBAN in groups of four.
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

namespace hostapp {

// A count with thousands points: "100.000".
QString Count(std::int64_t n);
// An amount in cents as "1.234,50 €".
QString Money(std::int64_t cents);
// An IBAN in groups of four characters ("DE02 1203 0000 0000 2020 51"); the value without
// blanks, in upper case, is grouped anew. An empty value stays empty.
QString GroupedIban(std::string_view iban);

}  // namespace hostapp
