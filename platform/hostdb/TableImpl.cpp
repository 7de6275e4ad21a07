/*
 * Each field object reads and writes one position of its table's current record, checking on every
 * call that the position still exists in the table's definition. The field collection creates
 * these objects on demand and keeps them. The table owns that collection, its properties (keyed by
 * the table's id) and its statements. SchemaChanged brings the statements and the record buffer
 * back in line whenever the definition's field count moves away from the one they were built for.
 */
#include "hostdb/TableImpl.h"

#include "host/AutomationError.h"
#include "hostdb/Core.h"

namespace hostdb {

using host::AutomationError;
using host::Variant;
namespace err = host::err;

// A field whose addition was rolled back is gone; its object answers as for a name that
// does not exist.
void FieldImpl::RequireExists() const {
    // The check runs against the live definition, so an object kept past a rolled-back addition
    // throws on its next use.
    if (static_cast<size_t>(index_) >= table_.Def().fields.size())
        throw AutomationError(err::ItemNotFound, "hostdb",
                              "Das Feld an Position " + std::to_string(index_) + " in '" +
                                  table_.Def().name + "' existiert nicht mehr");
}
std::string FieldImpl::Name() const {
    RequireExists();
    return table_.Def().fields[static_cast<size_t>(index_)].name;
}
const Variant& FieldImpl::Value() const {
    RequireExists();
    return table_.CurrentValue(index_);
}
void FieldImpl::SetValue(const Variant& value) {
    RequireExists();
    table_.SetCurrentValue(index_, value);
}

FieldsImpl::FieldsImpl(TableImpl& table) : table_(table) {
    for (size_t i = 0; i < table.Def().fields.size(); ++i)
        fields_.push_back(std::make_unique<FieldImpl>(table, static_cast<int>(i)));
}

int FieldsImpl::Count() const { return static_cast<int>(table_.Def().fields.size()); }

host::Field& FieldsImpl::At(int index) {
    // Grows in order up to the position asked for: with 3 objects made, At(5) makes objects 3, 4
    // and 5. The callers range-check the index first.
    while (static_cast<int>(fields_.size()) <= index)
        fields_.push_back(std::make_unique<FieldImpl>(table_, static_cast<int>(fields_.size())));
    return *fields_[static_cast<size_t>(index)];
}

host::Field& FieldsImpl::Item(int index) {
    if (index < 0 || index >= Count())
        throw AutomationError(
            err::ItemNotFound, "hostdb",
            "Kein Feld an Position " + std::to_string(index) + " in '" + table_.Def().name + "'");
    return At(index);
}

host::Field& FieldsImpl::Item(std::string_view name) {
    const int i = table_.Def().FieldIndex(name);
    if (i < 0)
        throw AutomationError(
            err::ItemNotFound, "hostdb",
            "Unbekanntes Feld '" + table_.Def().name + "->" + std::string(name) + "'");
    return At(i);
}

bool FieldsImpl::Exists(std::string_view name) const { return table_.Def().FieldIndex(name) >= 0; }

TableImpl::TableImpl(Core& core, std::shared_ptr<TableDef> def)
    : core_(core),
      def_(std::move(def)),
      fields_(*this),
      properties_(core, PropertyScope::Table, std::to_string(def_->id), true),
      queries_(core, *def_),
      fieldCount_(def_->fields.size()) {}

void TableImpl::SchemaChanged() {
    // Keys and records read ahead are dropped even when the field count turns out unchanged.
    ForgetAhead();
    const size_t n = def_->fields.size();
    if (n == fieldCount_) return;
    fieldCount_ = n;
    queries_.Refresh();
    // A stored record is re-read on next use so the new columns are filled; a prepared record
    // keeps its values. Example: a prepared record of 3 fields gains a fourth, so values_ grows to
    // 4 and dirty_[3] becomes 1, which makes the insert write it.
    if (isNew_)
        values_.resize(n);  // a prepared record keeps what was set; new fields stay empty
    else
        loaded_ = false;
    dirty_.resize(n, isNew_ ? 1 : 0);
}

std::string TableImpl::DisplayText(int) const {
    // An empty display text falls back to the table's name.
    return def_->display.empty() ? def_->name : def_->display;
}

}  // namespace hostdb
