/*
 * Turns an expression string into tokens in one left-to-right pass, each marked with its 1-based
 * position for error messages. Literals carry their parsed Variant in value, while names and
 * operators carry their text. An End token placed one past the last character is always appended,
 * so a reader can look ahead without a bounds check. An unterminated literal, an invalid date or a
 * stray character stops the pass with a syntax error.
 */
#include "hostdb/expr/Lexer.h"

#include <charconv>

#include "host/AutomationError.h"

namespace hostdb::expr {
namespace {

bool IsNameStart(unsigned char c) {
    // Bytes from 0x80 up count as name characters, so multi-byte UTF-8 letters stay whole inside
    // names.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Digits with at most one point: a whole number of up to 18 digits stays whole, anything
// else becomes a double. A number beyond the range of a double is an overflow; one too
// small for it is 0.
host::Variant NumberLiteral(std::string_view num, size_t pos) {
    const char* end = num.data() + num.size();
    // Eighteen digits always fit in a long long, so from_chars cannot fail here. A 19-digit whole
    // number takes the double path instead.
    if (num.find('.') == std::string_view::npos && num.size() <= 18) {
        long long whole = 0;
        std::from_chars(num.data(), end, whole);
        return host::Variant(whole);
    }
    double d = 0;
    const auto [ptr, ec] = std::from_chars(num.data(), end, d);
    if (ec == std::errc::result_out_of_range) {
        // When out of range and the first character other than '0' is the point, as in 0.000…01,
        // the value underflows and gives 0. Any nonzero digit before the point means the number is
        // too large.
        const bool belowOne = num.find_first_not_of('0') == num.find('.');
        if (belowOne) return host::Variant(0.0);
        throw host::AutomationError(
            host::err::Overflow, "hostdb",
            "Überlauf an Position " + std::to_string(pos) + ": die Zahl ist zu groß");
    }
    return host::Variant(d);
}

}  // namespace

void SyntaxError(size_t pos, const std::string& what) {
    throw host::AutomationError(host::err::SyntaxError, "hostdb",
                                "Syntaxfehler an Position " + std::to_string(pos) + ": " + what);
}

std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        Token t;
        t.pos = i + 1;
        if (c == '"') {
            std::string text;
            size_t j = i + 1;
            // A doubled quote adds one quote and skips the second, so "a""b" reads as a"b.
            // Reaching the end before a closing quote is a syntax error.
            for (;; ++j) {
                if (j >= s.size()) SyntaxError(t.pos, "Text ohne schließendes Anführungszeichen");
                if (s[j] == '"') {
                    if (j + 1 < s.size() && s[j + 1] == '"') {
                        text += '"';
                        ++j;
                        continue;
                    }
                    break;
                }
                text += s[j];
            }
            t.kind = Tok::Text;
            t.value = host::Variant(text);
            i = j + 1;
        } else if (c == '#') {
            // A date runs to the next #, with no escapes, and the text between is handed to
            // ParseDate.
            const size_t end = s.find('#', i + 1);
            if (end == std::string_view::npos) SyntaxError(t.pos, "Datum ohne schließendes #");
            host::Date d;
            if (!host::ParseDate(s.substr(i + 1, end - i - 1), d))
                SyntaxError(t.pos,
                            "ungültiges Datum #" + std::string(s.substr(i + 1, end - i - 1)) + "#");
            t.kind = Tok::Date;
            t.value = host::Variant(d);
            i = end + 1;
        } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
            size_t j = i;
            bool dot = false;
            while (j < s.size() && (IsDigit(s[j]) || (s[j] == '.' && !dot))) dot |= s[j++] == '.';
            t.kind = Tok::Number;
            t.value = NumberLiteral(s.substr(i, j - i), t.pos);
            i = j;
        } else if (IsNameStart(c)) {
            size_t j = i;
            // Digits may follow the first character, so Feld2 is a single name.
            while (j < s.size() && (IsNameStart(static_cast<unsigned char>(s[j])) || IsDigit(s[j])))
                ++j;
            t.kind = Tok::Name;
            t.text = std::string(s.substr(i, j - i));
            i = j;
        } else {
            // Two-character operators are tested first so that <= is not split into < and =, and
            // -> wins over -.
            const std::string_view two = s.substr(i, 2);
            if (two == "->")
                t.kind = Tok::Arrow, t.text = "->", i += 2;
            else if (two == "<>" || two == "<=" || two == ">=")
                t.kind = Tok::Op, t.text = two, i += 2;
            else if (c == '(')
                t.kind = Tok::LParen, t.text = "(", ++i;
            else if (c == ')')
                t.kind = Tok::RParen, t.text = ")", ++i;
            else if (c == ',')
                t.kind = Tok::Comma, t.text = ",", ++i;
            else if (std::string_view("=<>+-*/&").find(static_cast<char>(c)) !=
                     std::string_view::npos)
                t.kind = Tok::Op, t.text = std::string(1, static_cast<char>(c)), ++i;
            else
                SyntaxError(t.pos,
                            "unerwartetes Zeichen '" + std::string(1, static_cast<char>(c)) + "'");
        }
        out.push_back(std::move(t));
    }
    Token end;
    end.pos = s.size() + 1;
    out.push_back(end);
    return out;
}

}  // namespace hostdb::expr
