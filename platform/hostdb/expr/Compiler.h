// Compiles a host expression into a tree of nodes. Precedence, lowest first:
// OR, AND, NOT, comparison, &, + -, * /, unary minus. Table and field names and
// functions are resolved here, once; evaluation never looks a name up again.
#pragma once

#include <string_view>

#include "hostdb/expr/Node.h"

namespace hostdb {
class Core;
}

namespace hostdb::expr {

// err::SyntaxError for bad syntax, err::ItemNotFound for an unknown table, field or
// function; the description names the problem and its position.
NodePtr Compile(std::string_view expression, Core& core);

}  // namespace hostdb::expr
