// The fields each copy step of a debit-list record takes: subsets of the fields shared by the
// list, its backup and its archive (host/DebitList.h), always in their order (the order in
// which the recovery steps copy them).
#pragma once

#include <string>
#include <vector>

#include "host/DebitList.h"

namespace kmdta::debitlist {

using host::debits::FieldUse;
using host::debits::kFields;

// All of them: the DTAUS recovery restores every field.
const std::vector<std::string>& AllDebitFields();
// The SEPA backup row and the SEPA recovery: all but the legacy account fields.
const std::vector<std::string>& SepaBackupFields();
// The SEPA archive row: the backup fields without the amendment.
const std::vector<std::string>& SepaArchiveFields();
// The DTAUS archive row: the fields that are not the SEPA path's own.
const std::vector<std::string>& DtausArchiveFields();

}  // namespace kmdta::debitlist
