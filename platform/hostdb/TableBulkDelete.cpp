// Deleting the records a filter accepts, in one transaction.
#include <algorithm>

#include "hostdb/BulkRows.h"
#include "hostdb/Core.h"
#include "hostdb/TableImpl.h"

namespace hostdb {

// The filter answers for every record before anything is deleted, so a failing filter
// changes nothing. Deleting record by record rewrites every page of the table and of its
// indexes in the log; when fewer records stay than go (the end of a SEPA run: the list is
// sent but for a few refused entries), the table is instead emptied in one statement, which
// hands its pages to the free list unwritten, and the records that stay are put back as
// they were: same rid, same oid, same values (copied through a table of the same column
// affinities). Either way the next new record gets the same rid.
void TableImpl::DeleteRecords(host::Request& filter, int) {
    ForgetAhead();
    const RequestImpl& request = AsImpl(filter);
    InTransaction(core_, [&] {
        RowSelect select = SelectFor(*def_, {&request});
        auto& scan = core_.Conn().Cached(select.sql);
        scan.StreamRows();
        StatementRow row(scan, *def_, std::move(select.columnOf));
        const expr::EvalContext ctx{def_.get(), &row};
        // Row ids only: a list of a million entries costs 8 MB here, not 80.
        std::vector<std::int64_t> accepted;
        std::vector<std::int64_t> staying;
        try {
            while (scan.Step()) {
                row.Next();
                if (request.Eval(ctx).ToBool())
                    accepted.push_back(scan.Int(0));
                else
                    staying.push_back(scan.Int(0));
            }
        } catch (...) {
            scan.Reset();
            throw;
        }
        scan.Reset();
        if (accepted.empty()) return;
        if (core_.Conn().OnServer()) {
            DeleteOnServer(accepted);
            return;
        }
        if (staying.size() < accepted.size()) {
            EmptyKeeping(staying);
            return;
        }
        // Inside this transaction a row id still names the record the filter accepted.
        auto& del = core_.Conn().Cached("DELETE FROM " + def_->Physical() + " WHERE rid=?");
        for (const std::int64_t rid : accepted) del.Bind(1, rid).Run();
    });
    if (hasRow_ && !isNew_ && !KeysOf()) hasRow_ = loaded_ = false;
}

// A server answers each statement over the network: the rows go in lists of ids, a few
// thousand to a statement.
void TableImpl::DeleteOnServer(const std::vector<std::int64_t>& rids) {
    constexpr size_t kBatch = 5000;
    auto& del = core_.Conn().Cached("DELETE FROM " + def_->Physical() +
                                    " WHERE rid = ANY(CAST(? AS bigint[]))");
    for (size_t at = 0; at < rids.size(); at += kBatch) {
        std::string list = "{";
        for (size_t i = at; i < std::min(rids.size(), at + kBatch); ++i) {
            if (i > at) list += ',';
            list += std::to_string(rids[i]);
        }
        del.Bind(1, list + "}").Run();
    }
}

void TableImpl::EmptyKeeping(const std::vector<std::int64_t>& staying) {
    Connection& conn = core_.Conn();
    const std::string table = def_->Physical();
    if (!staying.empty()) {
        conn.Exec("DROP TABLE IF EXISTS temp.kal_keep");
        conn.Exec("CREATE TEMP TABLE kal_keep AS SELECT * FROM " + table + " WHERE 0");
        auto& keep =
            conn.Cached("INSERT INTO temp.kal_keep SELECT * FROM " + table + " WHERE rid=?");
        for (const std::int64_t rid : staying) keep.Bind(1, rid).Run();
    }
    conn.Exec("DELETE FROM " + table);
    if (!staying.empty()) {
        conn.Exec("INSERT INTO " + table + " SELECT * FROM temp.kal_keep ORDER BY rid");
        conn.Exec("DROP TABLE temp.kal_keep");
    }
}

}  // namespace hostdb
