/*
 * Builds the SELECT for bulk row reads: rid and oid first, then only the fields that some request
 * asks for.
 */
#include "hostdb/BulkRows.h"

namespace hostdb {

RowSelect SelectFor(const TableDef& def, const std::vector<const RequestImpl*>& requests) {
    std::vector<char> used(def.fields.size(), 0);
    for (const auto* r : requests) r->RowFields(def, used);
    // columnOf maps a field index to its result column, or -1 if unused; e.g. used fields 1 and 4
    // get columns 2 and 3.
    RowSelect s{"SELECT rid,oid", std::vector<int>(def.fields.size(), -1)};
    int column = 2;
    for (size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) continue;
        s.sql += "," + Column(static_cast<int>(i));
        s.columnOf[i] = column++;
    }
    s.sql += " FROM " + def.Physical();
    return s;
}

}  // namespace hostdb
