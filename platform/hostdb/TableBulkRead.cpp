// Reading the values of many records at once, in the order of the chosen index.
#include "hostdb/BulkRows.h"
#include "hostdb/Core.h"
#include "hostdb/TableImpl.h"

namespace hostdb {

using host::Variant;

host::ValueGrid TableImpl::GetValues(const std::vector<host::RequestPtr>& requests, int maxRows,
                                     int, host::Request* filter) {
    std::vector<const RequestImpl*> columns;
    columns.reserve(requests.size());
    for (const auto& r : requests) columns.push_back(&AsImpl(*r));
    const RequestImpl* where = filter ? &AsImpl(*filter) : nullptr;

    host::ValueGrid grid(static_cast<int>(columns.size()));
    std::vector<const RequestImpl*> all = columns;
    if (where) all.push_back(where);
    RowSelect select = SelectFor(*def_, all);
    auto& st = core_.Conn().Cached(select.sql + " ORDER BY " + queries_.OrderBy(false));
    // A request that is just a field of this table is read straight from the statement.
    struct Direct {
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
    try {
        while ((maxRows < 0 || grid.Rows() < maxRows) && st.Step()) {
            row.Next();
            if (where && !where->Eval(ctx).ToBool()) continue;
            std::vector<Variant> values;
            values.reserve(columns.size());
            for (size_t c = 0; c < columns.size(); ++c)
                values.push_back(direct[c].column >= 0
                                     ? ReadField(st, direct[c].column, direct[c].type)
                                     : columns[c]->Eval(ctx));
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
