// The one UTF-8 decoder: what counts as a character, and what a broken text turns into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Utf8.h"

namespace host::utf8 {
namespace {

std::vector<char32_t> Decode(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) out.push_back(Next(s, i));
    return out;
}

constexpr char32_t R = kReplacement;

TEST(Utf8, DecodesTheShortestFormsAndReplacesEveryOtherByteOnItsOwn) {
    struct Case {
        std::string bytes;
        std::vector<char32_t> chars;
        bool valid = false;
    } cases[] = {
        {"Aä€😀", {'A', 0xE4, 0x20AC, 0x1F600}, true},
        {"\xEF\xBF\xBD", {0xFFFD}, true},    // U+FFFD itself is a valid character
        {"\xFF!", {R, '!'}},                 // no lead byte
        {"\x80\xBF", {R, R}},                // continuation bytes without a lead byte
        {"\xC3", {R}},                       // cut off at the end
        {"\xC3\x41", {R, 'A'}},              // the next byte starts afresh
        {"\xE2\x82", {R, R}},                // three-byte sequence cut off
        {"\xC0\x80", {R, R}},                // overlong NUL
        {"\xC1\xBF", {R, R}},                // overlong "?"
        {"\xE0\x80\xAE", {R, R, R}},         // overlong "."
        {"\xF0\x80\x80\xAE", {R, R, R, R}},  // overlong "."
        {"\xED\xA0\x80", {R, R, R}},         // a surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},  // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.chars) << c.bytes;
        EXPECT_EQ(IsValid(c.bytes), c.valid) << c.bytes;
    }
}

TEST(Utf8, AppendWritesWhatNextReads) {
    for (char32_t c : {U'A', U'\x7F', U'\x80', U'ä', U'\x7FF', U'\x800', U'€', U'\xFFFD',
                       U'\x10000', U'😀', U'\x10FFFF'}) {
        std::string s;
        Append(s, c);
        EXPECT_EQ(Decode(s), std::vector<char32_t>{c}) << static_cast<unsigned>(c);
    }
}

// Lengths and positions count the bytes that start a character: a broken sequence counts
// by its lead bytes, as the host's text functions always counted.
TEST(Utf8, CountsAndCutsByCharacters) {
    struct Case {
        std::string_view text;
        std::size_t length;
        std::size_t start, count;
        std::string_view part;
    } cases[] = {
        {"", 0, 0, 3, ""},
        {"Müller", 6, 1, 2, "ül"},
        {"Straße 5", 8, 4, std::string::npos, "ße 5"},
        {"€€€", 3, 1, 1, "€"},
        {"ab", 2, 5, 1, ""},          // beyond the end
        {"a\x80\x62", 2, 1, 1, "b"},  // a stray continuation byte joins the character before
        {"\xC3", 1, 0, 1, "\xC3"},    // a lead byte at the end
        {"\xC3\x41", 2, 1, 1, "A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Length(c.text), c.length) << c.text;
        EXPECT_EQ(Substr(c.text, c.start, c.count), c.part) << c.text;
    }
    EXPECT_EQ(Left("Müller", 2), "Mü");
    EXPECT_EQ(Left("a\x80\x62", 1), "a\x80");
}

}  // namespace
}  // namespace host::utf8
