// Reading the values of many records at once, in the order of the chosen index.
#include "hostdb/BulkRows.h"
#include "hostdb/Core.h"
#include "hostdb/TableImpl.h"

namespace hostdb {

using host::Variant;

host::ValueGrid TableImpl::GetValues(const std::vector<host::RequestPtr>& requests, int maxRows,
                                     int, host::Request* filter) {
    std::vector<const RequestImpl*> columns;
    for (const auto& r : requests) columns.push_back(&AsImpl(*r));
    const RequestImpl* where = filter ? &AsImpl(*filter) : nullptr;

    host::ValueGrid grid(static_cast<int>(columns.size()));
    std::vector<const RequestImpl*> all = columns;
    if (where) all.push_back(where);
    RowSelect select = SelectFor(*def_, all);
    auto& st = core_.Conn().Cached(select.sql + " ORDER BY " + queries_.OrderBy(false));
    StatementRow row(st, *def_, std::move(select.columnOf));
    const expr::EvalContext ctx{def_.get(), &row};
    try {
        while ((maxRows < 0 || grid.Rows() < maxRows) && st.Step()) {
            row.Next();
            if (where && !where->Eval(ctx).ToBool()) continue;
            std::vector<Variant> values;
            values.reserve(columns.size());
            for (const auto* c : columns) values.push_back(c->Eval(ctx));
            grid.AddRow(st.Text(1), std::move(values));
        }
    } catch (...) {
        st.Reset();
        throw;
    }
    st.Reset();
    return grid;
}

}  // namespace hostdb
