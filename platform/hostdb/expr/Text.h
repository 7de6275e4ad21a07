// Text helpers of the expression language: case changes cover ASCII and the German
// umlauts. Lengths and positions count characters (host/Utf8.h).
#pragma once

#include <string>
#include <string_view>

namespace hostdb::expr {

std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
std::string Trim(std::string_view s, bool left = true, bool right = true);
// -1, 0, 1 comparing without regard to case.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace hostdb::expr
