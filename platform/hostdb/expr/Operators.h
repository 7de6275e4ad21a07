// The operators of the expression language on host values.
//
//   = <> < > <= >=  numbers, currency and dates compare by value; texts compare without
//                   regard to case; a text against a number or date is read as one when it
//                   can be, otherwise both compare as texts; an empty value (Empty, Null)
//                   counts as "" against a text and as 0 otherwise
//   + - * /         numbers; "+" of two texts joins them; date + number and date - number
//                   give a date, date - date the days between; "/" always gives a double;
//                   dividing by zero is err::EvaluationError
//   &               joins the texts of both sides
#pragma once

#include "host/Variant.h"

namespace hostdb::expr {

enum class BinaryOp { Eq, Ne, Lt, Gt, Le, Ge, Add, Sub, Mul, Div, Concat };

// -1, 0, 1
int Compare(const host::Variant& a, const host::Variant& b);
host::Variant Apply(BinaryOp op, const host::Variant& a, const host::Variant& b);
host::Variant Negate(const host::Variant& v);

}  // namespace hostdb::expr
