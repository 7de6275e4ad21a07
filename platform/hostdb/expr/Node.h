// The compiled form of a host expression: a tree of nodes evaluated against the current
// records of the tables it names, or against one row during a bulk read.
#pragma once

#include <memory>
#include <vector>

#include "host/Variant.h"

namespace hostdb {
struct TableDef;
}

namespace hostdb::expr {

// The field values of the row a bulk read stands on, by field position.
class RowValues {
public:
    virtual const host::Variant& Field(int index) const = 0;

protected:
    ~RowValues() = default;
};

// During a bulk read (GetValues, DeleteRecords) `readTable` is the table being read and
// `row` the row being read; otherwise both are null.
struct EvalContext {
    const TableDef* readTable = nullptr;
    const RowValues* row = nullptr;
};

class Node {
public:
    virtual ~Node() = default;
    virtual host::Variant Eval(const EvalContext& ctx) const = 0;
    // Marks in `used` (one entry per field of `table`) every field that Eval may read from
    // a row of `table` during a bulk read (EvalContext::row), so that a bulk read can fetch
    // just those.
    virtual void RowFields(const TableDef& table, std::vector<char>& used) const = 0;
    // The field of a row of `table` that Eval returns unchanged, -1 when it computes
    // anything: a bulk read takes such a value straight from its statement.
    virtual int DirectField(const TableDef&) const { return -1; }
};
using NodePtr = std::unique_ptr<Node>;

}  // namespace hostdb::expr
