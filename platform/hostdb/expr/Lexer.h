// Tokens of the expression language.
//   "text"        text literal; a doubled "" inside stands for one quote
//   12  12.5      numbers with a decimal point
//   #2024-03-05#  date literal, also #05.03.2024# and either with " hh:mm[:ss]"
//   Name          table, field and function names; AND OR NOT TRUE FALSE WAHR FALSCH
//   -> ( ) ,  = <> < > <= >=  + - * /  &
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/Variant.h"

namespace hostdb::expr {

enum class Tok { End, Number, Text, Date, Name, Arrow, LParen, RParen, Comma, Op };

struct Token {
    Tok kind = Tok::End;
    std::string text;     // name, operator or literal text
    host::Variant value;  // number, text or date literal
    size_t pos = 0;       // 1-based character position in the expression
};

// err::SyntaxError for an unterminated literal or a character that belongs to no token.
std::vector<Token> Tokenize(std::string_view expression);

[[noreturn]] void SyntaxError(size_t pos, const std::string& what);

}  // namespace hostdb::expr
