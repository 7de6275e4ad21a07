// UTF-8, the encoding of every text the host and the add-on keep: one decoder for all of
// them (the code page of the DTAUS file, the check of imported files, character counts of
// the expression language and of the settings keys).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host::utf8 {

// What a byte that starts no valid sequence decodes to.
inline constexpr char32_t kReplacement = 0xFFFD;

// True for the bytes 0x80 to 0xBF, which continue a character and never start one.
constexpr bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The character that starts at byte `i` of `s` (i < s.size()); `i` moves past it. Only
// the shortest form of a character up to U+10FFFF, surrogates excepted, is valid; any
// other byte decodes to kReplacement and is passed over on its own, so that the next
// byte starts afresh.
char32_t Next(std::string_view s, std::size_t& i);

// True when every byte of `s` belongs to a valid sequence (as Next decodes it).
bool IsValid(std::string_view s);

// Appends a character (up to U+10FFFF) in UTF-8.
void Append(std::string& out, char32_t c);

// Counting characters: every byte that is no continuation byte starts one. On valid text
// this is the count Next gives; a broken sequence counts by its lead bytes.
std::size_t Length(std::string_view s);
// The byte offset of character `n`, counted from 0 as Length counts; s.size() beyond the end.
std::size_t Offset(std::string_view s, std::size_t n);
// Characters [start, start + count) of `s`, clipped to the text.
std::string Substr(std::string_view s, std::size_t start, std::size_t count = std::string::npos);
// The first `count` characters of `s`.
inline std::string Left(std::string_view s, std::size_t count) { return Substr(s, 0, count); }

}  // namespace host::utf8
