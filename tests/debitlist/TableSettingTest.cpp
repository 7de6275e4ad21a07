// The 21-field table setting line.
#include <gtest/gtest.h>

#include <algorithm>

#include "debitlist/TableSetting.h"

namespace kmdta::debitlist {
namespace {

// Split keeps every field between tabs, so n tabs give n + 1 fields; an empty line gives one empty
// field, never an empty vector.
TEST(TableSetting, SplitKeepsEmptyFieldsAtEveryPosition) {
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\t\tc", {"a", "", "c"}},
        {"\ta\t", {"", "a", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitTableSetting(c.line), c.fields) << c.line;
}

TEST(TableSetting, JoinAndSplitRoundTripTwentyOneFields) {
    // kSettingFields empty strings with two positions set; joining 21 fields puts 20 tabs between
    // them, and splitting must give back the identical vector.
    std::vector<std::string> fields(kSettingFields);
    fields[posTable] = "Mitglieder";
    fields[posAusfuehrungsdatum] = "Date() + 5";
    const std::string line = JoinTableSetting(fields);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 20);
    EXPECT_EQ(SplitTableSetting(line), fields);
}

TEST(TableSetting, SeparatorsInsideAFieldDoNotShiftTheOthers) {
    // Join turns an embedded tab, CR or LF into one space each ("c\r\nd" becomes "c  d"), so a
    // field can never add a separator and push later fields out of position.
    const std::string line = JoinTableSetting({"a\tb", "c\r\nd", "e"});
    EXPECT_EQ(SplitTableSetting(line), (std::vector<std::string>{"a b", "c  d", "e"}));
}

}  // namespace
}  // namespace kmdta::debitlist
