// The SQL of one host table and its prepared statements. Every statement is built from
// catalogue positions only. Each is prepared once and kept; those that depend on the
// order of the chosen index are prepared again when the index changes.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "hostdb/Catalogue.h"
#include "hostdb/Sql.h"

namespace hostdb {

class Core;

class TableQueries {
public:
    enum Q {
        kById,    // the fields of (rid, oid)
        kByOid,   // rid and the fields of an oid
        kInsert,  // oid and every field
        kDelete,  // (rid, oid)
        kExists,  // (rid, oid)
        kCount,
        kKeys,  // the index keys of (rid, oid); rid in natural order
        kTop,   // rid, oid of the first record in order
        kNext,  // rid, oid of the record after (keys..., rid)
        kPrev,  // rid, oid of the record before (keys..., rid)
        kSeek,  // rid, oid of the first record whose first key equals ?
        kQueries
    };

    TableQueries(Core& core, const TableDef& def);

    // The statement, reset and ready for its values.
    Statement& Get(Q q) const {
        Statement*& slot = stmts_[q];
        if (!slot) slot = &Prepare(q);
        slot->Reset();
        return *slot;
    }
    // "UPDATE ... SET <each changed field>=? ... WHERE rid=? AND oid=?", reset; changed[i]
    // marks field i. Null when no field changed.
    Statement* Update(const std::vector<char>& changed) const;

    // The chosen index; null for the natural order (insertion).
    const IndexDef* Index() const;
    const std::string& IndexName() const { return indexName_; }
    void SetIndex(std::string name);
    // "<keys of the index>,rid", each with " DESC" when descending.
    std::string OrderBy(bool descending) const;
    // Builds every statement again from the definition (its fields changed).
    void Refresh();

private:
    static constexpr int kFirstOrdered = kKeys;
    Statement& Prepare(Q q) const;
    std::string Sql(Q q) const;

    Core& core_;
    const TableDef& def_;
    std::string indexName_;  // empty: natural order (insertion)
    std::string columns_;    // "c0","c1",...
    mutable Statement* stmts_[kQueries] = {};
    mutable std::unordered_map<std::string, Statement*> updates_;  // by changed fields
};

}  // namespace hostdb
