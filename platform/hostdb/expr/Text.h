// UTF-8 aware text helpers of the expression language: lengths and positions count
// characters, not bytes; case changes cover ASCII and the German umlauts.
#pragma once

#include <string>
#include <string_view>

namespace hostdb::expr {

size_t CharCount(std::string_view s);
// Characters [start, start+count) counted from 0; clipped to the text.
std::string CharSubstr(std::string_view s, size_t start, size_t count = std::string::npos);
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
std::string Trim(std::string_view s, bool left = true, bool right = true);
// -1, 0, 1 comparing without regard to case.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace hostdb::expr
