// A new record copied from the current record of another table in one statement: the
// backup and archive of a run copy every entry this way.
#include <algorithm>

#include "hostdb/Codec.h"
#include "hostdb/Core.h"
#include "hostdb/Names.h"
#include "hostdb/TableImpl.h"

namespace hostdb {

using host::Variant;

// The plan for copying `names` from `from`: each field of this table either takes a column
// of the source or is bound to its default. Nullopt when a named field has another type in
// the two tables (the value would need converting, which the record buffer does).
std::optional<TableImpl::CopyPlan> TableImpl::PlanCopy(TableImpl& from,
                                                       const std::vector<std::string>& names) {
    CopyPlan plan;
    plan.sourceId = from.def_->id;
    plan.sourceFields = from.def_->fields.size();
    plan.targetFields = def_->fields.size();
    plan.names = names;
    plan.from.assign(def_->fields.size(), -1);
    for (const auto& name : names) {
        const int s = from.def_->FieldIndex(name);
        if (s < 0) from.fields_.Item(name);  // raises err::ItemNotFound
        const int t = def_->FieldIndex(name);
        if (t < 0) fields_.Item(name);
        if (from.def_->fields[static_cast<size_t>(s)].type !=
            def_->fields[static_cast<size_t>(t)].type)
            return std::nullopt;
        plan.from[static_cast<size_t>(t)] = s;
    }
    std::string select;
    for (size_t i = 0; i < def_->fields.size(); ++i) {
        const auto& field = def_->fields[i];
        if (plan.from[i] >= 0) {
            select += "," + Column(plan.from[i]);
            continue;
        }
        select += ",?";
        plan.defaults.push_back(HoldsFieldType(field.type, field.defaultValue)
                                    ? field.defaultValue
                                    : ConvertToField(field.type, field.defaultValue));
        plan.defaultTypes.push_back(field.type);
    }
    // At most one row is copied, so a failing constraint has nothing of this statement to
    // undo: OR FAIL spares SQLite the statement journal it keeps for INSERT ... SELECT.
    plan.statement = &core_.Conn().Cached("INSERT OR FAIL INTO " + def_->Physical() + "(oid," +
                                          def_->ColumnList() + ") SELECT ?" + select + " FROM " +
                                          from.def_->Physical() + " WHERE rid=? AND oid=?");
    return plan;
}

void TableImpl::InsertCopy(host::Table& source, const std::vector<std::string>& names) {
    auto* from = dynamic_cast<TableImpl*>(&source);
    if (!from || &from->core_ != &core_) {
        host::Table::InsertCopy(source, names);
        return;
    }
    from->RequireRow();
    // Values set but not written are only in the buffer: copied from there.
    if (from->isNew_ ||
        std::any_of(from->dirty_.begin(), from->dirty_.end(), [](char d) { return d != 0; })) {
        host::Table::InsertCopy(source, names);
        return;
    }
    const bool planned = copyPlan_ && copyPlan_->sourceId == from->def_->id &&
                         copyPlan_->sourceFields == from->def_->fields.size() &&
                         copyPlan_->targetFields == def_->fields.size() &&
                         copyPlan_->names == names;
    if (!planned) {
        copyPlan_.reset();
        copyPlan_ = PlanCopy(*from, names);
        if (!copyPlan_) {
            host::Table::InsertCopy(source, names);
            return;
        }
    }
    Statement& st = *copyPlan_->statement;
    st.Reset();
    std::string oid = NewOid();
    int pos = 1;
    st.BindRef(pos++, oid);
    for (size_t i = 0; i < copyPlan_->defaults.size(); ++i)
        BindField(st, pos++, copyPlan_->defaultTypes[i], copyPlan_->defaults[i]);
    st.Bind(pos, from->rid_).BindRef(pos + 1, from->oid_);
    st.Run();
    if (core_.Conn().Changes() == 0) from->Gone();
    // The new record becomes current; its values are read when first asked for.
    isNew_ = false;
    Position(core_.Conn().LastInsertRowid(), oid);
}

}  // namespace hostdb
