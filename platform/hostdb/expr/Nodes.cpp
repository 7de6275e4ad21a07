/*
 * Evaluates the expression tree: each node evaluates its children and combines them through Apply,
 * Negate or a function handler. FieldRef takes its value from the bulk-read row or from its
 * table's current record.
 */
#include "hostdb/expr/Nodes.h"

#include "hostdb/TableImpl.h"

namespace hostdb::expr {

// def_ is read through table_, the member that already holds the moved pointer, because the
// parameter is empty after the move.
FieldRef::FieldRef(std::shared_ptr<TableImpl> table, int field)
    : table_(std::move(table)),
      def_(&table_->Def()),
      field_(field),
      name_(def_->fields[static_cast<size_t>(field)].name) {}

host::Variant FieldRef::Eval(const EvalContext& ctx) const {
    if (ctx.readTable) {
        if (ctx.readTable == def_) return ctx.row->Field(field_);
        // The position by name in a different read table is cached per TableDef. A result of -1
        // means there is no such field, and evaluation falls back to the current record.
        if (cachedFor_ != ctx.readTable) {
            cachedField_ = ctx.readTable->FieldIndex(name_);
            cachedFor_ = ctx.readTable;
        }
        if (cachedField_ >= 0) return ctx.row->Field(cachedField_);
    }
    return table_->CurrentValue(field_);
}

// The same choice of field as Eval makes for a row of `table`.
void FieldRef::RowFields(const TableDef& table, std::vector<char>& used) const {
    if (const int field = DirectField(table); field >= 0) used[static_cast<size_t>(field)] = 1;
}

int FieldRef::DirectField(const TableDef& table) const {
    return &table == def_ ? field_ : table.FieldIndex(name_);
}

host::Variant Unary::Eval(const EvalContext& ctx) const {
    const host::Variant v = operand_->Eval(ctx);
    return op_ == '-' ? Negate(v) : host::Variant(!v.ToBool());
}

host::Variant Binary::Eval(const EvalContext& ctx) const {
    return Apply(op_, a_->Eval(ctx), b_->Eval(ctx));
}

host::Variant Logical::Eval(const EvalContext& ctx) const {
    const bool a = a_->Eval(ctx).ToBool();
    // AND stops on false and OR on true, and that side's value is returned as a Boolean.
    if (and_ ? !a : a) return host::Variant(a);
    return host::Variant(b_->Eval(ctx).ToBool());
}

host::Variant IIf::Eval(const EvalContext& ctx) const {
    return c_->Eval(ctx).ToBool() ? a_->Eval(ctx) : b_->Eval(ctx);
}

host::Variant Call::Eval(const EvalContext& ctx) const {
    std::vector<host::Variant> args;
    args.reserve(args_.size());
    for (const auto& a : args_) args.push_back(a->Eval(ctx));
    return fn_.fn(args, core_);
}

}  // namespace hostdb::expr
