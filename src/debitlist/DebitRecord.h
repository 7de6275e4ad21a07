// The fields of a debit-list record, shared by the list, its backup and its archive: the
// twenty of the first version and those added since. Each copy step takes a subset of them, always
// in this order (the order in which the recovery steps copy them).
#pragma once

#include <string>
#include <vector>

namespace kmdta::debitlist {

enum class FieldUse {
    Common,       // every path
    Legacy,       // account number, bank code and bank name of the DTAUS path
    Sepa,         // fields of the SEPA path
    MandateLink,  // where the mandate record is; archived, so that the collection knows
                  // the last debit of each mandate
    Amendment,    // what changed of the mandate since its last debit; backed up, not archived
};

struct DebitField {
    const char* name;
    FieldUse use;
};

inline constexpr DebitField kDebitFields[] = {
    {"ZAHLER", FieldUse::Common},
    {"KTO_NR", FieldUse::Legacy},
    {"BLZ", FieldUse::Legacy},
    {"BANK", FieldUse::Legacy},
    {"WAEHRUNG", FieldUse::Common},
    {"BETRAG", FieldUse::Common},
    {"ERSTZEILE", FieldUse::Common},
    {"ZWEITZEILE", FieldUse::Common},
    {"HerkunftsTabelle", FieldUse::Common},
    {"DupCheck", FieldUse::Common},
    {"IBAN", FieldUse::Sepa},
    {"SWIFTBIC", FieldUse::Sepa},
    {"Ausfuehrungsdatum", FieldUse::Sepa},
    {"Lastschriftfolge", FieldUse::Sepa},
    {"Lastschriftart", FieldUse::Sepa},
    {"Mandat", FieldUse::Sepa},
    {"Unterschrift", FieldUse::Sepa},
    {"MandatTabelle", FieldUse::MandateLink},
    {"MandatOid", FieldUse::MandateLink},
    {"ZahlungsinstrumenteKz", FieldUse::Sepa},
    // What identifies the payment to a person, whatever the host's record ids: collected
    // once per key, the key kept with the entry in the archive.
    {"Zahlungsschluessel", FieldUse::Common},
    // The transaction's end-to-end id in the exchange file, kept so that a returned debit
    // can be matched to its entry.
    {"EndToEndId", FieldUse::Sepa},
    // The values of the mandate's last debit that changed since, carried by the exchange file
    // as the amendment of the mandate; "SMNDA" in Bankwechsel when the payer changed bank.
    {"MandatBisher", FieldUse::Amendment},
    {"GlaeubigerIDBisher", FieldUse::Amendment},
    {"IBANBisher", FieldUse::Amendment},
    {"Bankwechsel", FieldUse::Amendment},
};

// All of them: the DTAUS recovery restores every field.
const std::vector<std::string>& AllDebitFields();
// The SEPA backup row and the SEPA recovery: all but the legacy account fields.
const std::vector<std::string>& SepaBackupFields();
// The SEPA archive row: the backup fields without the amendment.
const std::vector<std::string>& SepaArchiveFields();
// The DTAUS archive row: the fields that are not the SEPA path's own.
const std::vector<std::string>& DtausArchiveFields();

}  // namespace kmdta::debitlist
