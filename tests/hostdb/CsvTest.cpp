// The CSV form of import and export: every field written reads back as the same field.
#include <gtest/gtest.h>

#include "hostimport/Csv.h"

namespace {

using hostimport::CsvField;
using hostimport::ParseCsv;

TEST(Csv, FieldsReadBackAsWritten) {
    const std::vector<std::vector<std::string>> kRecords = {
        {"a", "b,c", "say \"hi\""},
        {"zwei\nZeilen", "\r", ""},
        {"\xEF\xBB\xBF", "x"},  // a byte order mark as a field's whole text
        {"\xEF\xBB\xBFName", ""},
    };
    for (const auto& fields : kRecords) {
        std::string line;
        for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + CsvField(fields[i]);
        const auto records = ParseCsv(line + "\r\n");
        ASSERT_EQ(records.size(), 1u) << line;
        EXPECT_EQ(records[0].fields, fields) << line;
    }
}

}  // namespace
