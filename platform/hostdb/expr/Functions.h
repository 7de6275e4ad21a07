// The functions of the expression language (names without regard to case):
//
//   Date()  Now()                     today; today with the time of day
//   Str(x)  CStr(x)                   the value as text (German locale)
//   Val(t)                            the number at the start of a text, 0 when none
//                                     ("12,5 EUR" -> 12.5; "." or "," as decimal mark)
//   CDbl(x) CLng(x) CCur(x) CDate(x)  conversions; a value that does not convert is error 13
//   Trim LTrim RTrim Upper Lower      (UCase, LCase as other names)
//   Left(t,n) Right(t,n) Mid(t,start[,n]) Len(t)   characters, start counted from 1
//   Year(d) Month(d) Day(d)
//   IIf(cond, a, b)                   a when cond is true, else b (only that side is evaluated)
//   Format(x, pattern)                dates: dd, mm, yyyy, yy, hh, nn (minute), ss, and mm
//                                     after hh as minute; numbers: "0", "0.00", "#,##0.00"
//                                     with German marks ("1.234,50")
//   AbsenderName() AbsenderKontoinhaber() AbsenderIBAN() AbsenderSWIFTBIC()
//   AbsenderGlaeubigerID()            the host's company data (keys Name, Kontoinhaber, IBAN,
//                                     SWIFTBIC, GlaeubigerID); a key never set is
//                                     err::EvaluationError, a key set to "" gives ""
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/Variant.h"

namespace hostdb {
class Core;
}

namespace hostdb::expr {

using Function = host::Variant (*)(std::vector<host::Variant>& args, Core& core);

struct FunctionDef {
    std::string_view name;
    int minArgs;
    int maxArgs;
    Function fn;  // null for IIf, which the compiler builds as a node of its own
};

const FunctionDef* FindFunction(std::string_view name);

std::string FormatValue(const host::Variant& value, std::string_view pattern);
double LeadingNumber(std::string_view text);

}  // namespace hostdb::expr
