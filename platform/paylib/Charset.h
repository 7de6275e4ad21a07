// Texts for a SEPA file: UTF-8 in, the basic Latin set every bank accepts out
// (a-z A-Z 0-9 / ? : ( ) . , ' + - and space).
#pragma once

#include <string>
#include <string_view>

namespace paylib {

// Converts text to the basic Latin set: umlauts become ae/oe/ue, ß ss, accented letters
// their base letter, & a +, typographic quotes and dashes their plain form, common signs a
// plain spelling (½ 1/2, ° Grad, £ GBP, ™ TM), line breaks, tabs and spaces of any width a
// blank. Characters that show nothing (soft hyphen, zero-width and directional marks, the
// byte-order mark) are left out. Returns false (out unspecified) when a character has no
// sensible replacement or the text is no valid UTF-8; nothing visible is dropped silently.
bool ToSepaLatin(std::string_view utf8, std::string& out);

// True when every character of text belongs to the basic Latin set.
bool IsSepaLatin(std::string_view text);

// Blanks at both ends removed.
std::string_view Trim(std::string_view text);

// Cuts text to at most n characters (the text is single-byte after ToSepaLatin).
std::string CutTo(std::string text, std::size_t n);

// Escapes & < > " ' for XML and HTML text and attribute values.
void AppendEscaped(std::string& out, std::string_view text);
std::string Escaped(std::string_view text);

// Latin-1 (the Bundesbank file's code page) to UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace paylib
