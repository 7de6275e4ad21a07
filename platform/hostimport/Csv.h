// Separated values as the import and export read and write them: UTF-8, a separator (the
// export writes ",", the import also reads ";" as spreadsheet programs in Germany write it)
// between fields, fields with a separator, quote or line break in double quotes, a quote
// inside doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/CsvText.h"

namespace hostimport {

struct CsvRecord {
    int line = 0;  // the line the record starts on, from 1
    std::vector<std::string> fields;
};

// Throws std::runtime_error naming the line of a quote that is never closed or of text
// after a closing quote.
std::vector<CsvRecord> ParseCsv(std::string_view text, char separator = ',');
// The separator of a file: ";" when its first line holds more semicolons than commas
// outside quotes, else ",".
char DetectSeparator(std::string_view text);
// One field as the export writes it.
inline std::string CsvField(std::string_view value) { return host::csv::Field(value); }

}  // namespace hostimport
