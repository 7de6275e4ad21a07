// Reading the values of many records at once, in the order of the chosen index.
#include "hostdb/BulkRows.h"
#include "hostdb/Core.h"
#include "hostdb/TableImpl.h"

namespace hostdb {

using host::Variant;

// Streams every row the filter accepts to the visitor, with no row limit (-1), on a statement
// opened for this call alone.
void TableImpl::ReadValues(const std::vector<host::RequestPtr>& requests, int,
                           host::Request* filter, const RowVisitor& visit) {
    // A statement of its own: the visitor may use the connection's cached ones meanwhile.
    ReadRows(requests, -1, filter, visit, true);
}

// Collects at most maxRows accepted rows into a grid with one column per request; the cached
// statement suffices because the visitor here only appends to the grid.
host::ValueGrid TableImpl::GetValues(const std::vector<host::RequestPtr>& requests, int maxRows,
                                     int, host::Request* filter) {
    host::ValueGrid grid(static_cast<int>(requests.size()));
    ReadRows(
        requests, maxRows, filter,
        [&](const std::string& oid, std::vector<Variant>& values) {
            grid.AddRow(oid, std::move(values));
        },
        false);
    return grid;
}

// Builds one SELECT for every field the requests and the filter need, ordered by the chosen index.
// The filter is evaluated here, row by row, so rows it rejects never reach the visitor or count
// toward maxRows.
void TableImpl::ReadRows(const std::vector<host::RequestPtr>& requests, int maxRows,
                         host::Request* filter, const RowVisitor& visit, bool ownStatement) {
    std::vector<const RequestImpl*> columns;
    columns.reserve(requests.size());
    for (const auto& r : requests) columns.push_back(&AsImpl(*r));
    const RequestImpl* where = filter ? &AsImpl(*filter) : nullptr;

    std::vector<const RequestImpl*> all = columns;
    if (where) all.push_back(where);
    RowSelect select = SelectFor(*def_, all);
    const std::string sql = select.sql + " ORDER BY " + queries_.OrderBy(false);
    Statement own;
    if (ownStatement) {
        own = Statement(core_.Conn(), sql);
        own.StreamRows();
    }
    Statement& st = ownStatement ? own : core_.Conn().Cached(sql);
    // A request that is just a field of this table is read straight from the statement.
    struct Direct {
        // The cell is read straight from this statement column; -1 means the request is evaluated
        // for each row.
        int column;  // of the statement; -1: the request is evaluated
        FieldType type;
    };
    std::vector<Direct> direct;
    for (const auto* c : columns) {
        const int field = c->DirectField(*def_);
        direct.push_back(field < 0 ? Direct{-1, FieldType::Text}
                                   : Direct{select.columnOf[static_cast<size_t>(field)],
                                            def_->fields[static_cast<size_t>(field)].type});
    }
    StatementRow row(st, *def_, std::move(select.columnOf));
    const expr::EvalContext ctx{def_.get(), &row};
    std::vector<Variant> values;
    std::string oid;
    try {
        // n counts only rows handed to the visitor, and a negative maxRows means no limit: with
        // maxRows 2 and a filter rejecting the first row, three rows are stepped.
        for (long n = 0; (maxRows < 0 || n < maxRows) && st.Step();) {
            row.Next();
            if (where && !where->Eval(ctx).ToBool()) continue;
            // Cleared for each row, since a visitor such as GetValues moves the values out.
            values.clear();
            values.reserve(columns.size());
            for (size_t c = 0; c < columns.size(); ++c)
                values.push_back(direct[c].column >= 0
                                     ? ReadField(st, direct[c].column, direct[c].type)
                                     : columns[c]->Eval(ctx));
            oid = st.Text(1);
            visit(oid, values);
            ++n;
        }
    } catch (...) {
        st.Reset();
        throw;
    }
    st.Reset();
}

}  // namespace hostdb
