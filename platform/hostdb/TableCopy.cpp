// A new record copied from the current record of another table in one statement: the
// backup and archive of a run copy every entry this way.
#include <algorithm>

#include "hostdb/Codec.h"
#include "hostdb/Core.h"
#include "hostdb/Names.h"
#include "hostdb/TableImpl.h"

namespace hostdb {

using host::Variant;

namespace {

bool SameNames(const std::vector<std::string>& names, const host::Table::FieldValues& values) {
    return std::equal(names.begin(), names.end(), values.begin(), values.end(),
                      [](const std::string& n, const auto& v) { return n == v.first; });
}

}  // namespace

// The plan for copying `names` from `from` with `values` given: each field of this table
// takes a column of the source, a value given or its default. Nullopt when a field copied
// has another type in the two tables (the value would need converting, which the record
// buffer does).
std::optional<TableImpl::CopyPlan> TableImpl::PlanCopy(TableImpl& from,
                                                       const std::vector<std::string>& names,
                                                       const FieldValues& values) {
    CopyPlan plan;
    plan.sourceId = from.def_->id;
    plan.sourceFields = from.def_->fields.size();
    plan.targetFields = def_->fields.size();
    plan.names = names;
    for (const auto& v : values) plan.givenNames.push_back(v.first);
    constexpr int kDefault = -1, kGiven = -2;
    std::vector<int> source(def_->fields.size(), kDefault);  // per field of this table
    std::vector<int> given(def_->fields.size(), -1);
    for (const auto& name : names) {
        const int s = from.def_->FieldIndex(name);
        if (s < 0) from.fields_.Item(name);  // raises err::ItemNotFound
        const int t = def_->FieldIndex(name);
        if (t < 0) fields_.Item(name);
        if (from.def_->fields[static_cast<size_t>(s)].type !=
            def_->fields[static_cast<size_t>(t)].type)
            return std::nullopt;
        source[static_cast<size_t>(t)] = s;
    }
    for (size_t v = 0; v < values.size(); ++v) {
        const int t = def_->FieldIndex(values[v].first);
        if (t < 0) fields_.Item(values[v].first);
        source[static_cast<size_t>(t)] = kGiven;  // a value given wins over a copy
        given[static_cast<size_t>(t)] = static_cast<int>(v);
    }
    std::string select;
    for (size_t i = 0; i < def_->fields.size(); ++i) {
        const auto& field = def_->fields[i];
        plan.from.push_back(source[i] >= 0 ? source[i] : -1);
        if (source[i] >= 0) {
            select += "," + Column(source[i]);
            continue;
        }
        select += ",?";
        plan.bound.push_back({field.type, given[i],
                              HoldsFieldType(field.type, field.defaultValue)
                                  ? field.defaultValue
                                  : ConvertToField(field.type, field.defaultValue)});
    }
    // At most one row is copied, so a failing constraint has nothing of this statement to
    // undo: OR FAIL spares SQLite the statement journal it keeps for INSERT ... SELECT.
    const Dialect& sql = core_.Conn().Sql();
    plan.statement = &core_.Conn().Cached(
        sql.insertOrFail + def_->Physical() + "(oid," + def_->ColumnList() + ") SELECT ?" + select +
        " FROM " + from.def_->Physical() + " WHERE rid=? AND oid=?" + sql.ReturningId("rid"));
    return plan;
}

void TableImpl::InsertCopy(host::Table& source, const std::vector<std::string>& names,
                           const FieldValues& values) {
    auto* from = dynamic_cast<TableImpl*>(&source);
    if (!from || &from->core_ != &core_) {
        host::Table::InsertCopy(source, names, values);
        return;
    }
    from->RequireRow();
    // Values set but not written are only in the buffer: copied from there.
    if (from->isNew_ ||
        std::any_of(from->dirty_.begin(), from->dirty_.end(), [](char d) { return d != 0; })) {
        host::Table::InsertCopy(source, names, values);
        return;
    }
    const bool planned = copyPlan_ && copyPlan_->sourceId == from->def_->id &&
                         copyPlan_->sourceFields == from->def_->fields.size() &&
                         copyPlan_->targetFields == def_->fields.size() &&
                         copyPlan_->names == names && SameNames(copyPlan_->givenNames, values);
    if (!planned) {
        copyPlan_.reset();
        copyPlan_ = PlanCopy(*from, names, values);
        if (!copyPlan_) {
            host::Table::InsertCopy(source, names, values);
            return;
        }
    }
    const CopyPlan& plan = *copyPlan_;
    // The values the copy does not take from the source: defaults, and the values given
    // converted as SetValue converts them; one that cannot be stops before anything is.
    std::vector<Variant> bound;
    bound.reserve(plan.bound.size());
    for (const auto& b : plan.bound) {
        if (b.given < 0) {
            bound.push_back(b.defaultValue);
            continue;
        }
        const Variant& v = values[static_cast<size_t>(b.given)].second;
        bound.push_back(HoldsFieldType(b.type, v) ? v : ConvertToField(b.type, v));
    }
    std::string oid = NewOid();
    std::int64_t rid = 0;
    if (WriteBatch* batch = HeldBatch()) {
        // Whether the source record is still there is found when the batch is sent.
        rid = batch->NewRid(*def_);
        batch->Copy(*def_, plan.statement, *from->def_, plan.from, bound, rid, oid, from->rid_,
                    from->oid_);
    } else {
        Statement& st = *plan.statement;
        st.Reset();
        int pos = 1;
        st.BindRef(pos++, oid);
        for (size_t i = 0; i < bound.size(); ++i)
            BindField(st, pos++, plan.bound[i].type, bound[i]);
        st.Bind(pos, from->rid_).BindRef(pos + 1, from->oid_);
        st.Run();
        if (core_.Conn().Changes() == 0) from->Gone();
        rid = core_.Conn().LastInsertRowid();
    }
    // The new record's key, where keys were read ahead: from the source's buffer, which
    // holds the record as stored, or from the values bound.
    const Variant* key = nullptr;
    if (const int field = KeyFieldOfIndex(); field >= 0) {
        const int source = plan.from[static_cast<size_t>(field)];
        if (source >= 0) {
            if (from->loaded_) key = &from->values_[static_cast<size_t>(source)];
        } else {
            size_t b = 0;
            for (int f = 0; f < field; ++f) b += plan.from[static_cast<size_t>(f)] < 0 ? 1 : 0;
            key = &bound[b];
        }
    }
    AheadInserted(rid, oid, key);
    // The new record becomes current; its values are read when first asked for.
    Position(rid, oid);
}

}  // namespace hostdb
