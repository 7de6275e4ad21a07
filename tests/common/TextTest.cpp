// Comparing texts without regard to case must agree with lowering both, also for the
// German letters and for broken UTF-8.
#include <gtest/gtest.h>

#include "common/Text.h"

namespace kmdta::text {
namespace {

TEST(Text, EqualsIgnoreCaseAgreesWithLower) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"OK", "ok"},
        {"Lastschriften", "LASTSCHRIFTEN"},
        {"ÄÖÜ", "äöü"},
        {"Straße", "STRAßE"},
        {"×", "÷"},                // U+00D7 has no lower case
        {"Ä", "A"},                // two bytes against one
        {"\xC3", "\xC3"},          // a lead byte at the end
        {"\xC3\x41", "\xC3\x61"},  // broken UTF-8: "A" after a lead byte is not a letter
        {"\xC3\xC3", "\xC3\xC3"},
        {"aÄ", "AÄ"},
        {"ab", "abc"},
        {"E", "F"},
    };
    for (const auto& [a, b] : cases) {
        EXPECT_EQ(EqualsIgnoreCase(a, b), Lower(a) == Lower(b)) << a << " / " << b;
        EXPECT_EQ(EqualsIgnoreCase(b, a), EqualsIgnoreCase(a, b)) << a << " / " << b;
    }
    EXPECT_TRUE(EqualsIgnoreCase("ÄÖÜ", "äöü"));
    EXPECT_FALSE(EqualsIgnoreCase("\xC3\x41", "\xC3\x61"));
}

}  // namespace
}  // namespace kmdta::text
