#include "hostdb/TableImpl.h"

#include "host/AutomationError.h"
#include "hostdb/Core.h"

namespace hostdb {

using host::AutomationError;
using host::Variant;
namespace err = host::err;

std::string FieldImpl::Name() const {
    return table_.Def().fields[static_cast<size_t>(index_)].name;
}
const Variant& FieldImpl::Value() const { return table_.CurrentValue(index_); }
void FieldImpl::SetValue(const Variant& value) { table_.SetCurrentValue(index_, value); }

FieldsImpl::FieldsImpl(TableImpl& table) : table_(table) {
    for (size_t i = 0; i < table.Def().fields.size(); ++i)
        fields_.push_back(std::make_unique<FieldImpl>(table, static_cast<int>(i)));
}

host::Field& FieldsImpl::Item(int index) {
    if (index < 0 || index >= Count())
        throw AutomationError(
            err::ItemNotFound, "hostdb",
            "Kein Feld an Position " + std::to_string(index) + " in '" + table_.Def().name + "'");
    return *fields_[static_cast<size_t>(index)];
}

host::Field& FieldsImpl::Item(std::string_view name) {
    const int i = table_.Def().FieldIndex(name);
    if (i < 0)
        throw AutomationError(
            err::ItemNotFound, "hostdb",
            "Unbekanntes Feld '" + table_.Def().name + "->" + std::string(name) + "'");
    return *fields_[static_cast<size_t>(i)];
}

bool FieldsImpl::Exists(std::string_view name) const { return table_.Def().FieldIndex(name) >= 0; }

TableImpl::TableImpl(Core& core, std::shared_ptr<TableDef> def)
    : core_(core),
      def_(std::move(def)),
      fields_(*this),
      properties_(core, PropertyScope::Table, std::to_string(def_->id), true),
      queries_(core, *def_) {}

std::string TableImpl::DisplayText(int) const {
    return def_->display.empty() ? def_->name : def_->display;
}

}  // namespace hostdb
