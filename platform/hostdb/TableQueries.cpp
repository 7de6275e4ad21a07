/*
 * Builds the SQL text for each kind of table query from the definition and the selected index, and
 * keeps one prepared statement per kind, each fetched from the connection's statement cache.
 * Update statements are kept apart, one for each distinct set of changed fields. SetIndex only
 * forgets the statements whose text depends on index order, while Refresh forgets all of them
 * after the field list changes. Every statement handed out is reset first, so the caller only
 * binds and steps.
 */
#include "hostdb/TableQueries.h"

#include "hostdb/Core.h"

namespace hostdb {

TableQueries::TableQueries(Core& core, const TableDef& def)
    : core_(core), def_(def), columns_(def.ColumnList()) {}

const IndexDef* TableQueries::Index() const {
    return indexName_.empty() ? nullptr : def_.FindIndex(indexName_);
}

void TableQueries::SetIndex(std::string name) {
    indexName_ = std::move(name);
    // Only kKeys through kSeek mention the index; kById to kCount stay valid across an index
    // change.
    for (int q = kFirstOrdered; q < kQueries; ++q) stmts_[q] = nullptr;
}

void TableQueries::Refresh() {
    columns_ = def_.ColumnList();
    // Only the kept pointers are cleared; the statements are prepared again from the new column
    // list when next asked for.
    for (auto*& slot : stmts_) slot = nullptr;
    updates_.clear();
}

std::string TableQueries::OrderBy(bool descending) const {
    const IndexDef* ix = Index();
    const char* dir = descending ? " DESC" : "";
    std::string s;
    if (ix)
        for (const auto& k : ix->keyExprs) s += k + dir + ",";
    // rid comes last so that rows with equal keys still have one fixed order. For keys a and b,
    // descending, this gives "a DESC,b DESC,rid DESC".
    return s + "rid" + dir;
}

Statement& TableQueries::Prepare(Q q) const { return core_.Conn().Cached(Sql(q)); }

std::string TableQueries::Sql(Q q) const {
    const std::string from = " FROM " + def_.Physical();
    const IndexDef* ix = Index();
    // lhs and rhs become a row-value comparison such as (a,b,rid)>(?,?,?), so kNext and kPrev step
    // exactly one row past the current one even among equal keys. Without an index this is
    // (rid)>(?).
    std::string keys, lhs = "(", rhs = "(";
    if (ix)
        for (const auto& k : ix->keyExprs) {
            keys += (keys.empty() ? "" : ",") + k;
            lhs += k + ",";
            rhs += "?,";
        }
    lhs += "rid)";
    rhs += "?)";
    switch (q) {
        case kById:
            return "SELECT " + columns_ + from + " WHERE rid=? AND oid=?";
        case kByOid:
            return "SELECT rid," + columns_ + from + " WHERE oid=?";
        case kInsert: {
            std::string marks;
            // One extra marker per field after the oid's: 3 fields give VALUES(?,?,?,?).
            for (size_t i = 0; i < def_.fields.size(); ++i) marks += ",?";
            return "INSERT INTO " + def_.Physical() + "(oid," + columns_ + ") VALUES(?" + marks +
                   ")" + core_.Conn().Sql().ReturningId("rid");
        }
        case kDelete:
            return "DELETE" + from + " WHERE rid=? AND oid=?";
        case kExists:
            return "SELECT 1" + from + " WHERE rid=? AND oid=?";
        case kCount:
            return "SELECT count(*)" + from;
        case kKeys:
            // Without an index the key is rid, which matches the natural order.
            return "SELECT " + (keys.empty() ? std::string("rid") : keys) + from +
                   " WHERE rid=? AND oid=?";
        case kTop:
            return "SELECT rid,oid" + from + " ORDER BY " + OrderBy(false) + " LIMIT 1";
        case kNext:
            return "SELECT rid,oid" + from + " WHERE " + lhs + ">" + rhs + " ORDER BY " +
                   OrderBy(false) + " LIMIT 1";
        case kPrev:
            // Uses < together with descending order, so LIMIT 1 yields the row just before the
            // current one.
            return "SELECT rid,oid" + from + " WHERE " + lhs + "<" + rhs + " ORDER BY " +
                   OrderBy(true) + " LIMIT 1";
        case kSeek: {
            // Rows with an equal first key are in the order of the other keys: ordering by
            // those lets SQLite read the index in order instead of sorting the matches.
            std::string rest;
            if (ix)
                for (size_t k = 1; k < ix->keyExprs.size(); ++k) rest += ix->keyExprs[k] + ",";
            // A text key is compared as the index keeps it.
            const bool text =
                ix && def_.fields[static_cast<size_t>(ix->fields.front())].type == FieldType::Text;
            const std::string value = text ? core_.Conn().Sql().TextKeyValue("?") : "?";
            return "SELECT rid,oid" + from + " WHERE " + (ix ? ix->keyExprs.front() : "rid") + "=" +
                   value + " ORDER BY " + rest + "rid LIMIT 1";
        }
        case kQueries:
            break;
    }
    return {};
}

Statement* TableQueries::Update(const std::vector<char>& changed) const {
    std::string key;  // e.g. "0,5," - the changed fields
    for (size_t i = 0; i < changed.size(); ++i)
        if (changed[i]) key += std::to_string(i) + ",";
    // Null tells Write that there is nothing to update.
    if (key.empty()) return nullptr;
    // The statement is cached under the set of changed field indices, so {0,5} always reuses "SET
    // <field 0>=?,<field 5>=?". Its parameters are those values in field order, then rid and oid.
    Statement*& slot = updates_[key];
    if (!slot) {
        std::string set;
        for (size_t i = 0; i < changed.size(); ++i)
            if (changed[i]) set += (set.empty() ? "" : ",") + Column(static_cast<int>(i)) + "=?";
        slot = &core_.Conn().Cached("UPDATE " + def_.Physical() + " SET " + set +
                                    " WHERE rid=? AND oid=?");
    }
    slot->Reset();
    return slot;
}

}  // namespace hostdb
