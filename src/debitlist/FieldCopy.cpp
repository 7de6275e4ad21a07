#include "debitlist/FieldCopy.h"

namespace kmdta::debitlist {

void FieldCopy::Copy(const host::TablePtr& from, const host::TablePtr& to) {
    if (from_.lock() != from || to_.lock() != to) {
        // Forget the old pair first: a lookup that fails leaves nothing half resolved.
        from_.reset();
        to_.reset();
        fields_.clear();
        host::Fields& source = from->GetFields();
        host::Fields& target = to->GetFields();
        std::vector<std::pair<host::Field*, host::Field*>> fields;
        fields.reserve(names_.size());
        for (const auto& name : names_) fields.emplace_back(&source.Item(name), &target.Item(name));
        fields_ = std::move(fields);
        from_ = from;
        to_ = to;
    }
    for (auto& [source, target] : fields_) target->SetValue(source->Value());
}

}  // namespace kmdta::debitlist
