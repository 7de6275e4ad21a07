// Copies named fields from the current record of one table into the current record of
// another, as `to.Fields(name).Value = from.Fields(name).Value` does for each name in turn.
//
// The names are looked up once, on the first copy between two table objects, and the
// fields found are used again while both objects are the same: a run copies the same
// fields for every one of its entries. A name that a table lacks fails as the lookup by
// name does (err::ItemNotFound), on every copy.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/Host.h"

namespace kmdta::debitlist {

class FieldCopy {
public:
    // `names` must outlive the copy (the field lists of DebitRecord.h do).
    explicit FieldCopy(const std::vector<std::string>& names) : names_(names) {}

    void Copy(const host::TablePtr& from, const host::TablePtr& to);

private:
    const std::vector<std::string>& names_;
    // Weak: a table object that has gone never matches again, even if a new one takes its
    // address.
    std::weak_ptr<host::Table> from_;
    std::weak_ptr<host::Table> to_;
    std::vector<std::pair<host::Field*, host::Field*>> fields_;  // valid while from_ and to_
};

}  // namespace kmdta::debitlist
