/*
 * Builds the four field lists by filtering kFields by use. Each list is built on its first call
 * and kept for the rest of the program, so the references a FieldCopy holds stay valid.
 */
#include "debitlist/DebitRecord.h"

#include <initializer_list>

namespace kmdta::debitlist {
namespace {

// kFields drives the outer loop, so the names keep its order whatever order the uses come in. A
// use given twice adds its fields twice.
std::vector<std::string> Select(std::initializer_list<FieldUse> uses) {
    std::vector<std::string> names;
    for (const auto& f : kFields)
        for (FieldUse u : uses)
            if (f.use == u) names.emplace_back(f.name);
    return names;
}

}  // namespace

const std::vector<std::string>& AllDebitFields() {
    static const auto names = Select({FieldUse::Common, FieldUse::Legacy, FieldUse::Sepa,
                                      FieldUse::MandateLink, FieldUse::Amendment});
    return names;
}

const std::vector<std::string>& SepaBackupFields() {
    static const auto names =
        Select({FieldUse::Common, FieldUse::Sepa, FieldUse::MandateLink, FieldUse::Amendment});
    return names;
}

const std::vector<std::string>& SepaArchiveFields() {
    static const auto names = Select({FieldUse::Common, FieldUse::Sepa, FieldUse::MandateLink});
    return names;
}

const std::vector<std::string>& DtausArchiveFields() {
    static const auto names = Select({FieldUse::Common, FieldUse::Legacy});
    return names;
}

}  // namespace kmdta::debitlist
