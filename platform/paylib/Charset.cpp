/*
 * Converts text between UTF-8, ISO 8859-1 and a small basic set of ASCII letters, digits, the
 * blank and ten signs, and escapes text for markup. ToSepaLatin copies basic bytes as they are and
 * decodes every other UTF-8 sequence with Decode, then drops combining accents and invisible
 * characters, turns wider spaces into a blank and looks the rest up in two replacement tables; a
 * character found in neither makes the whole conversion fail. AppendEscaped and Escaped replace
 * the five markup characters through kEntities, and Latin1ToUtf8 widens each byte above 0x7F to
 * two bytes.
 */
#include "paylib/Charset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace paylib {
namespace {

// One entry of a replacement table: a code point and the ASCII text that stands for it.
struct Replacement {
    char32_t code;
    const char* text;
};

// Letters of the Latin supplements and extensions with their base letters (German
// umlauts and ß spelt out).
constexpr Replacement kLetters[] = {
    {0x00C0, "A"},  {0x00C1, "A"},  {0x00C2, "A"},  {0x00C3, "A"},  {0x00C4, "Ae"}, {0x00C5, "A"},
    {0x00C6, "AE"}, {0x00C7, "C"},  {0x00C8, "E"},  {0x00C9, "E"},  {0x00CA, "E"},  {0x00CB, "E"},
    {0x00CC, "I"},  {0x00CD, "I"},  {0x00CE, "I"},  {0x00CF, "I"},  {0x00D0, "D"},  {0x00D1, "N"},
    {0x00D2, "O"},  {0x00D3, "O"},  {0x00D4, "O"},  {0x00D5, "O"},  {0x00D6, "Oe"}, {0x00D8, "O"},
    {0x00D9, "U"},  {0x00DA, "U"},  {0x00DB, "U"},  {0x00DC, "Ue"}, {0x00DD, "Y"},  {0x00DE, "Th"},
    {0x00DF, "ss"}, {0x00E0, "a"},  {0x00E1, "a"},  {0x00E2, "a"},  {0x00E3, "a"},  {0x00E4, "ae"},
    {0x00E5, "a"},  {0x00E6, "ae"}, {0x00E7, "c"},  {0x00E8, "e"},  {0x00E9, "e"},  {0x00EA, "e"},
    {0x00EB, "e"},  {0x00EC, "i"},  {0x00ED, "i"},  {0x00EE, "i"},  {0x00EF, "i"},  {0x00F0, "d"},
    {0x00F1, "n"},  {0x00F2, "o"},  {0x00F3, "o"},  {0x00F4, "o"},  {0x00F5, "o"},  {0x00F6, "oe"},
    {0x00F8, "o"},  {0x00F9, "u"},  {0x00FA, "u"},  {0x00FB, "u"},  {0x00FC, "ue"}, {0x00FD, "y"},
    {0x00FE, "th"}, {0x00FF, "y"},  {0x0100, "A"},  {0x0101, "a"},  {0x0102, "A"},  {0x0103, "a"},
    {0x0104, "A"},  {0x0105, "a"},  {0x0106, "C"},  {0x0107, "c"},  {0x0108, "C"},  {0x0109, "c"},
    {0x010A, "C"},  {0x010B, "c"},  {0x010C, "C"},  {0x010D, "c"},  {0x010E, "D"},  {0x010F, "d"},
    {0x0110, "D"},  {0x0111, "d"},  {0x0112, "E"},  {0x0113, "e"},  {0x0114, "E"},  {0x0115, "e"},
    {0x0116, "E"},  {0x0117, "e"},  {0x0118, "E"},  {0x0119, "e"},  {0x011A, "E"},  {0x011B, "e"},
    {0x011C, "G"},  {0x011D, "g"},  {0x011E, "G"},  {0x011F, "g"},  {0x0120, "G"},  {0x0121, "g"},
    {0x0122, "G"},  {0x0123, "g"},  {0x0124, "H"},  {0x0125, "h"},  {0x0126, "H"},  {0x0127, "h"},
    {0x0128, "I"},  {0x0129, "i"},  {0x012A, "I"},  {0x012B, "i"},  {0x012C, "I"},  {0x012D, "i"},
    {0x012E, "I"},  {0x012F, "i"},  {0x0130, "I"},  {0x0131, "i"},  {0x0132, "IJ"}, {0x0133, "ij"},
    {0x0134, "J"},  {0x0135, "j"},  {0x0136, "K"},  {0x0137, "k"},  {0x0138, "k"},  {0x0139, "L"},
    {0x013A, "l"},  {0x013B, "L"},  {0x013C, "l"},  {0x013D, "L"},  {0x013E, "l"},  {0x013F, "L"},
    {0x0140, "l"},  {0x0141, "L"},  {0x0142, "l"},  {0x0143, "N"},  {0x0144, "n"},  {0x0145, "N"},
    {0x0146, "n"},  {0x0147, "N"},  {0x0148, "n"},  {0x0149, "'n"}, {0x014A, "N"},  {0x014B, "n"},
    {0x014C, "O"},  {0x014D, "o"},  {0x014E, "O"},  {0x014F, "o"},  {0x0150, "O"},  {0x0151, "o"},
    {0x0152, "OE"}, {0x0153, "oe"}, {0x0154, "R"},  {0x0155, "r"},  {0x0156, "R"},  {0x0157, "r"},
    {0x0158, "R"},  {0x0159, "r"},  {0x015A, "S"},  {0x015B, "s"},  {0x015C, "S"},  {0x015D, "s"},
    {0x015E, "S"},  {0x015F, "s"},  {0x0160, "S"},  {0x0161, "s"},  {0x0162, "T"},  {0x0163, "t"},
    {0x0164, "T"},  {0x0165, "t"},  {0x0166, "T"},  {0x0167, "t"},  {0x0168, "U"},  {0x0169, "u"},
    {0x016A, "U"},  {0x016B, "u"},  {0x016C, "U"},  {0x016D, "u"},  {0x016E, "U"},  {0x016F, "u"},
    {0x0170, "U"},  {0x0171, "u"},  {0x0172, "U"},  {0x0173, "u"},  {0x0174, "W"},  {0x0175, "w"},
    {0x0176, "Y"},  {0x0177, "y"},  {0x0178, "Y"},  {0x0179, "Z"},  {0x017A, "z"},  {0x017B, "Z"},
    {0x017C, "z"},  {0x017D, "Z"},  {0x017E, "z"},  {0x017F, "s"},  {0x0180, "b"},  {0x0181, "B"},
    {0x0182, "B"},  {0x0183, "b"},  {0x0187, "C"},  {0x0188, "c"},  {0x0189, "D"},  {0x018A, "D"},
    {0x018B, "D"},  {0x018C, "d"},  {0x0191, "F"},  {0x0192, "f"},  {0x0193, "G"},  {0x0197, "I"},
    {0x0198, "K"},  {0x0199, "k"},  {0x019A, "l"},  {0x019D, "N"},  {0x019E, "n"},  {0x019F, "O"},
    {0x01A0, "O"},  {0x01A1, "o"},  {0x01A4, "P"},  {0x01A5, "p"},  {0x01AB, "t"},  {0x01AC, "T"},
    {0x01AD, "t"},  {0x01AE, "T"},  {0x01AF, "U"},  {0x01B0, "u"},  {0x01B2, "V"},  {0x01B3, "Y"},
    {0x01B4, "y"},  {0x01B5, "Z"},  {0x01B6, "z"},  {0x01C4, "DZ"}, {0x01C5, "Dz"}, {0x01C6, "dz"},
    {0x01C7, "LJ"}, {0x01C8, "Lj"}, {0x01C9, "lj"}, {0x01CA, "NJ"}, {0x01CB, "Nj"}, {0x01CC, "nj"},
    {0x01CD, "A"},  {0x01CE, "a"},  {0x01CF, "I"},  {0x01D0, "i"},  {0x01D1, "O"},  {0x01D2, "o"},
    {0x01D3, "U"},  {0x01D4, "u"},  {0x01D5, "U"},  {0x01D6, "u"},  {0x01D7, "U"},  {0x01D8, "u"},
    {0x01D9, "U"},  {0x01DA, "u"},  {0x01DB, "U"},  {0x01DC, "u"},  {0x01DE, "A"},  {0x01DF, "a"},
    {0x01E0, "A"},  {0x01E1, "a"},  {0x01E2, "AE"}, {0x01E3, "ae"}, {0x01E4, "G"},  {0x01E5, "g"},
    {0x01E6, "G"},  {0x01E7, "g"},  {0x01E8, "K"},  {0x01E9, "k"},  {0x01EA, "O"},  {0x01EB, "o"},
    {0x01EC, "O"},  {0x01ED, "o"},  {0x01F0, "j"},  {0x01F1, "DZ"}, {0x01F2, "Dz"}, {0x01F3, "dz"},
    {0x01F4, "G"},  {0x01F5, "g"},  {0x01F8, "N"},  {0x01F9, "n"},  {0x01FA, "A"},  {0x01FB, "a"},
    {0x01FC, "AE"}, {0x01FD, "ae"}, {0x01FE, "O"},  {0x01FF, "o"},  {0x0200, "A"},  {0x0201, "a"},
    {0x0202, "A"},  {0x0203, "a"},  {0x0204, "E"},  {0x0205, "e"},  {0x0206, "E"},  {0x0207, "e"},
    {0x0208, "I"},  {0x0209, "i"},  {0x020A, "I"},  {0x020B, "i"},  {0x020C, "O"},  {0x020D, "o"},
    {0x020E, "O"},  {0x020F, "o"},  {0x0210, "R"},  {0x0211, "r"},  {0x0212, "R"},  {0x0213, "r"},
    {0x0214, "U"},  {0x0215, "u"},  {0x0216, "U"},  {0x0217, "u"},  {0x0218, "S"},  {0x0219, "s"},
    {0x021A, "T"},  {0x021B, "t"},  {0x021E, "H"},  {0x021F, "h"},  {0x0220, "N"},  {0x0221, "d"},
    {0x0224, "Z"},  {0x0225, "z"},  {0x0226, "A"},  {0x0227, "a"},  {0x0228, "E"},  {0x0229, "e"},
    {0x022A, "O"},  {0x022B, "o"},  {0x022C, "O"},  {0x022D, "o"},  {0x022E, "O"},  {0x022F, "o"},
    {0x0230, "O"},  {0x0231, "o"},  {0x0232, "Y"},  {0x0233, "y"},  {0x0234, "l"},  {0x0235, "n"},
    {0x0236, "t"},  {0x0237, "j"},  {0x023A, "A"},  {0x023B, "C"},  {0x023C, "c"},  {0x023D, "L"},
    {0x023E, "T"},  {0x023F, "s"},  {0x0240, "z"},  {0x0243, "B"},  {0x0244, "U"},  {0x0246, "E"},
    {0x0247, "e"},  {0x0248, "J"},  {0x0249, "j"},  {0x024C, "R"},  {0x024D, "r"},  {0x024E, "Y"},
    {0x024F, "y"},  {0x1E00, "A"},  {0x1E01, "a"},  {0x1E02, "B"},  {0x1E03, "b"},  {0x1E04, "B"},
    {0x1E05, "b"},  {0x1E06, "B"},  {0x1E07, "b"},  {0x1E08, "C"},  {0x1E09, "c"},  {0x1E0A, "D"},
    {0x1E0B, "d"},  {0x1E0C, "D"},  {0x1E0D, "d"},  {0x1E0E, "D"},  {0x1E0F, "d"},  {0x1E10, "D"},
    {0x1E11, "d"},  {0x1E12, "D"},  {0x1E13, "d"},  {0x1E14, "E"},  {0x1E15, "e"},  {0x1E16, "E"},
    {0x1E17, "e"},  {0x1E18, "E"},  {0x1E19, "e"},  {0x1E1A, "E"},  {0x1E1B, "e"},  {0x1E1C, "E"},
    {0x1E1D, "e"},  {0x1E1E, "F"},  {0x1E1F, "f"},  {0x1E20, "G"},  {0x1E21, "g"},  {0x1E22, "H"},
    {0x1E23, "h"},  {0x1E24, "H"},  {0x1E25, "h"},  {0x1E26, "H"},  {0x1E27, "h"},  {0x1E28, "H"},
    {0x1E29, "h"},  {0x1E2A, "H"},  {0x1E2B, "h"},  {0x1E2C, "I"},  {0x1E2D, "i"},  {0x1E2E, "I"},
    {0x1E2F, "i"},  {0x1E30, "K"},  {0x1E31, "k"},  {0x1E32, "K"},  {0x1E33, "k"},  {0x1E34, "K"},
    {0x1E35, "k"},  {0x1E36, "L"},  {0x1E37, "l"},  {0x1E38, "L"},  {0x1E39, "l"},  {0x1E3A, "L"},
    {0x1E3B, "l"},  {0x1E3C, "L"},  {0x1E3D, "l"},  {0x1E3E, "M"},  {0x1E3F, "m"},  {0x1E40, "M"},
    {0x1E41, "m"},  {0x1E42, "M"},  {0x1E43, "m"},  {0x1E44, "N"},  {0x1E45, "n"},  {0x1E46, "N"},
    {0x1E47, "n"},  {0x1E48, "N"},  {0x1E49, "n"},  {0x1E4A, "N"},  {0x1E4B, "n"},  {0x1E4C, "O"},
    {0x1E4D, "o"},  {0x1E4E, "O"},  {0x1E4F, "o"},  {0x1E50, "O"},  {0x1E51, "o"},  {0x1E52, "O"},
    {0x1E53, "o"},  {0x1E54, "P"},  {0x1E55, "p"},  {0x1E56, "P"},  {0x1E57, "p"},  {0x1E58, "R"},
    {0x1E59, "r"},  {0x1E5A, "R"},  {0x1E5B, "r"},  {0x1E5C, "R"},  {0x1E5D, "r"},  {0x1E5E, "R"},
    {0x1E5F, "r"},  {0x1E60, "S"},  {0x1E61, "s"},  {0x1E62, "S"},  {0x1E63, "s"},  {0x1E64, "S"},
    {0x1E65, "s"},  {0x1E66, "S"},  {0x1E67, "s"},  {0x1E68, "S"},  {0x1E69, "s"},  {0x1E6A, "T"},
    {0x1E6B, "t"},  {0x1E6C, "T"},  {0x1E6D, "t"},  {0x1E6E, "T"},  {0x1E6F, "t"},  {0x1E70, "T"},
    {0x1E71, "t"},  {0x1E72, "U"},  {0x1E73, "u"},  {0x1E74, "U"},  {0x1E75, "u"},  {0x1E76, "U"},
    {0x1E77, "u"},  {0x1E78, "U"},  {0x1E79, "u"},  {0x1E7A, "U"},  {0x1E7B, "u"},  {0x1E7C, "V"},
    {0x1E7D, "v"},  {0x1E7E, "V"},  {0x1E7F, "v"},  {0x1E80, "W"},  {0x1E81, "w"},  {0x1E82, "W"},
    {0x1E83, "w"},  {0x1E84, "W"},  {0x1E85, "w"},  {0x1E86, "W"},  {0x1E87, "w"},  {0x1E88, "W"},
    {0x1E89, "w"},  {0x1E8A, "X"},  {0x1E8B, "x"},  {0x1E8C, "X"},  {0x1E8D, "x"},  {0x1E8E, "Y"},
    {0x1E8F, "y"},  {0x1E90, "Z"},  {0x1E91, "z"},  {0x1E92, "Z"},  {0x1E93, "z"},  {0x1E94, "Z"},
    {0x1E95, "z"},  {0x1E96, "h"},  {0x1E97, "t"},  {0x1E98, "w"},  {0x1E99, "y"},  {0x1E9E, "SS"},
    {0x1EA0, "A"},  {0x1EA1, "a"},  {0x1EA2, "A"},  {0x1EA3, "a"},  {0x1EA4, "A"},  {0x1EA5, "a"},
    {0x1EA6, "A"},  {0x1EA7, "a"},  {0x1EA8, "A"},  {0x1EA9, "a"},  {0x1EAA, "A"},  {0x1EAB, "a"},
    {0x1EAC, "A"},  {0x1EAD, "a"},  {0x1EAE, "A"},  {0x1EAF, "a"},  {0x1EB0, "A"},  {0x1EB1, "a"},
    {0x1EB2, "A"},  {0x1EB3, "a"},  {0x1EB4, "A"},  {0x1EB5, "a"},  {0x1EB6, "A"},  {0x1EB7, "a"},
    {0x1EB8, "E"},  {0x1EB9, "e"},  {0x1EBA, "E"},  {0x1EBB, "e"},  {0x1EBC, "E"},  {0x1EBD, "e"},
    {0x1EBE, "E"},  {0x1EBF, "e"},  {0x1EC0, "E"},  {0x1EC1, "e"},  {0x1EC2, "E"},  {0x1EC3, "e"},
    {0x1EC4, "E"},  {0x1EC5, "e"},  {0x1EC6, "E"},  {0x1EC7, "e"},  {0x1EC8, "I"},  {0x1EC9, "i"},
    {0x1ECA, "I"},  {0x1ECB, "i"},  {0x1ECC, "O"},  {0x1ECD, "o"},  {0x1ECE, "O"},  {0x1ECF, "o"},
    {0x1ED0, "O"},  {0x1ED1, "o"},  {0x1ED2, "O"},  {0x1ED3, "o"},  {0x1ED4, "O"},  {0x1ED5, "o"},
    {0x1ED6, "O"},  {0x1ED7, "o"},  {0x1ED8, "O"},  {0x1ED9, "o"},  {0x1EDA, "O"},  {0x1EDB, "o"},
    {0x1EDC, "O"},  {0x1EDD, "o"},  {0x1EDE, "O"},  {0x1EDF, "o"},  {0x1EE0, "O"},  {0x1EE1, "o"},
    {0x1EE2, "O"},  {0x1EE3, "o"},  {0x1EE4, "U"},  {0x1EE5, "u"},  {0x1EE6, "U"},  {0x1EE7, "u"},
    {0x1EE8, "U"},  {0x1EE9, "u"},  {0x1EEA, "U"},  {0x1EEB, "u"},  {0x1EEC, "U"},  {0x1EED, "u"},
    {0x1EEE, "U"},  {0x1EEF, "u"},  {0x1EF0, "U"},  {0x1EF1, "u"},  {0x1EF2, "Y"},  {0x1EF3, "y"},
    {0x1EF4, "Y"},  {0x1EF5, "y"},  {0x1EF6, "Y"},  {0x1EF7, "y"},  {0x1EF8, "Y"},  {0x1EF9, "y"},
};

// Punctuation and signs with a plain equivalent in the basic set (the table in
// docs/payment-library.md). Whatever is not listed here has none and is refused (^, letters of
// other scripts, emoji and the like).
constexpr Replacement kSigns[] = {
    {U'#', "Nr."},    {U'$', "USD"},   {U'%', "Proz."}, {U'*', "."},      {U'=', ":"},
    {U'@', "(at)"},   {U'\\', "/"},    {U'`', "'"},     {U'|', "/"},      {U'~', "-"},
    {0x00A7, "Par."}, {0x00B2, "2"},   {0x00B3, "3"},   {0x00D7, "x"},    {U'&', "+"},
    {U'"', "'"},      {U'<', "("},     {U'>', ")"},     {U'[', "("},      {U']', ")"},
    {U'{', "("},      {U'}', ")"},     {U'_', "-"},     {U';', ","},      {U'!', "."},
    {U'\t', " "},     {U'\n', " "},    {U'\r', " "},    {0x2018, "'"},    {0x2019, "'"},
    {0x201A, "'"},    {0x201B, "'"},   {0x201C, "'"},   {0x201D, "'"},    {0x201E, "'"},
    {0x201F, "'"},    {0x00AB, "'"},   {0x00BB, "'"},   {0x2039, "'"},    {0x203A, "'"},
    {0x00B4, "'"},    {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},    {0x2013, "-"},
    {0x2014, "-"},    {0x2212, "-"},   {0x2026, "..."}, {0x00B7, "."},    {0x20AC, "EUR"},
    {0x00BD, "1/2"},  {0x00BC, "1/4"}, {0x00BE, "3/4"}, {0x00B0, "Grad"}, {0x00A3, "GBP"},
    {0x2116, "Nr."},  {0x2122, "TM"},  {0x00AE, "(R)"}, {0x00A9, "(C)"},  {0x2022, "-"},
    {0x00B9, "1"},    {0x00AA, "a"},   {0x00BA, "o"},
};

// Space characters of every width: a blank.
constexpr bool IsSpace(char32_t c) {
    // ToSepaLatin turns each of these into one blank, so a no-break space between "10" and "EUR"
    // gives "10 EUR".
    return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Characters that show nothing: soft hyphen, zero-width space, joiners, word joiner,
// directional marks, embeddings, overrides and isolates, and the byte-order mark. They are
// left out, as a reader of the text never saw them.
constexpr bool IsInvisible(char32_t c) {
    // Ranges are inclusive: 0x200B through 0x200F are five code points, 0x2066 through 0x2069
    // four.
    return c == 0x00AD || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || c == 0x2060 || (c >= 0x2066 && c <= 0x2069) ||
           c == 0xFEFF;
}

// Bytes that ToSepaLatin copies as they are and IsSepaLatin accepts. Every byte of a multi-byte
// UTF-8 sequence is at least 0x80 and so never basic, which lets callers test byte by byte.
constexpr bool IsBasic(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '?' || c == ':' || c == '(' || c == ')' || c == '.' || c == ',' || c == '\'' ||
           c == '+' || c == '-' || c == ' ';
}

// lower_bound needs the table in ascending order of code, as kLetters is; the found entry counts
// only when its code is equal, so a code between two entries gives nullptr.
const char* Lookup(const Replacement* first, const Replacement* last, char32_t code) {
    auto it = std::lower_bound(first, last, code,
                               [](const Replacement& r, char32_t c) { return r.code < c; });
    return (it != last && it->code == code) ? it->text : nullptr;
}

// kLetters is searched by binary search; kSigns is not in order of code and is walked entry by
// entry, so a new sign may go anywhere in it but a new letter must keep kLetters ascending.
const char* Replace(char32_t code) {
    if (const char* t = Lookup(std::begin(kLetters), std::end(kLetters), code)) return t;
    for (const auto& r : kSigns)
        if (r.code == code) return r.text;
    return nullptr;
}

// Decodes one UTF-8 sequence at text[i]; false for a malformed or overlong one.
bool Decode(std::string_view text, std::size_t& i, char32_t& code) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // The lead byte gives the number of continuation bytes: 0xxxxxxx none, 110xxxxx one, 1110xxxx
    // two, 11110xxx three; a stray continuation byte or a byte of 0xF8 and above gives -1.
    const int extra = b0 < 0x80             ? 0
                      : (b0 & 0xE0) == 0xC0 ? 1
                      : (b0 & 0xF0) == 0xE0 ? 2
                      : (b0 & 0xF8) == 0xF0 ? 3
                                            : -1;
    // Fails when fewer than extra + 1 bytes remain from i, so a sequence cut off at the end of the
    // text is never read past.
    if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra)) return false;
    // 0x3F >> extra keeps the payload bits of the lead byte: five for two-byte, four for
    // three-byte and three for four-byte sequences.
    code = extra == 0 ? b0 : (b0 & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        // For C3 A4 the lead byte gives 0x03, then (0x03 << 6) | 0x24 = 0xE4.
        code = (code << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // An encoding longer than needed, such as C0 80 for 0, falls below kMin and is refused, as are
    // values beyond 0x10FFFF and UTF-16 surrogates.
    if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    // i moves on only on success; on failure it still points at the lead byte.
    i += extra + 1;
    return true;
}

}  // namespace

// On false, out holds what was converted before the failing character: "Müller" gives "Mueller",
// while "A^B" fails at '^' with out holding "A".
bool ToSepaLatin(std::string_view utf8, std::string& out) {
    // out is cleared first, so it never carries text from an earlier call.
    out.clear();
    // Replacements can be longer than the bytes they replace ("#" gives "Nr."), so this is only a
    // first estimate and out may still grow.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (IsBasic(c)) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        char32_t code;
        // Decode advances i past the whole sequence, so every branch below can continue without
        // moving i.
        if (!Decode(utf8, i, code)) return false;
        // Text in decomposed form: an accent that follows its letter is left out, as the
        // accent of a composed letter is.
        if (code >= 0x0300 && code <= 0x036F && !out.empty() &&
            std::isalpha(static_cast<unsigned char>(out.back())))
            continue;
        // A combining accent after a digit, blank or sign, or at the start, is not skipped and
        // reaches Replace, which has no entry for it, so the text fails.
        if (IsInvisible(code)) continue;
        // Each space of another width becomes one blank and runs are kept: two such spaces give
        // two blanks.
        if (IsSpace(code)) {
            out.push_back(' ');
            continue;
        }
        // Composed letters come out as their base letter, German umlauts as two letters: "é" gives
        // "e", "Ö" gives "Oe", and "€" gives "EUR".
        const char* r = Replace(code);
        if (!r) return false;
        out += r;
    }
    return true;
}

// Checks byte by byte, so any text holding a multi-byte UTF-8 sequence fails; an empty text
// passes.
bool IsSepaLatin(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsBasic(static_cast<unsigned char>(c)); });
}

// Only the blank counts, so tabs or line breaks at either end stay; "  ab " gives "ab", and an
// all-blank or empty text gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // find_last_not_of cannot be npos here, since first already found a non-blank.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// n counts bytes, which equal characters only for text in the basic set; a text no longer than n
// comes back unchanged.
std::string CutTo(std::string text, std::size_t n) {
    if (text.size() > n) text.resize(n);
    return text;
}

namespace {

// The entity of each character that markup must not carry as is; nullptr for all others.
constexpr auto kEntities = [] {
    // Built at compile time: value-initialisation leaves every other entry nullptr, and each byte
    // indexes the array after a cast to unsigned char, so bytes above 0x7F stay in range.
    std::array<const char*, 256> e{};
    e['&'] = "&amp;";
    e['<'] = "&lt;";
    e['>'] = "&gt;";
    e['"'] = "&quot;";
    e['\''] = "&apos;";
    return e;
}();

}  // namespace

// Appends to out without clearing it. For "a&b": "a" goes in, then "&amp;", run moves to 2, and
// the final append adds "b".
void AppendEscaped(std::string& out, std::string_view text) {
    // Most texts have nothing to escape: the runs between the five characters go in whole.
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* entity = kEntities[static_cast<unsigned char>(text[i])];
        if (!entity) continue;
        out.append(text.substr(run, i - run));
        out += entity;
        run = i + 1;
    }
    // Adds the run after the last escaped character, or the whole text when none was found.
    out.append(text.substr(run));
}

std::string Escaped(std::string_view text) {
    std::string out;
    AppendEscaped(out, text);
    return out;
}

// ISO 8859-1 bytes equal the first 256 code points, so each byte converts on its own without a
// table.
std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            // c is at most 0xFF, so c >> 6 is 2 or 3 and the lead byte is C2 or C3: 0xE4 becomes
            // C3 A4.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace paylib
