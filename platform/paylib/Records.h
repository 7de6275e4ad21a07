// Checking and converting what sevSEPA_FileInit and sevSEPA_FileAddRec are given into a
// group and a record of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "paylib/BankData.h"
#include "paylib/InitString.h"
#include "paylib/Model.h"

namespace paylib {

// The postal-address properties set for the next record.
struct PendingAddress {
    std::string country, line1, line2, postCode, town;
};

// The amendment properties set for the next record (sevSEPA_SetProperty "AmdmntOrgnl...").
struct PendingAmendment {
    std::string mandateId, creditorId, iban, debtorAgent;
    bool Empty() const {
        return mandateId.empty() && creditorId.empty() && iban.empty() && debtorAgent.empty();
    }
};

struct GroupInput {
    std::string_view type, initiatorName, accountHolder, iban, bic, reference, executionDate;
    std::int32_t instrument = 0, sequence = 0;
    std::string_view creditorId;
};

struct RecordInput {
    std::string_view endToEndId, amount, name, iban, bic, purpose, mandateId, mandateDate;
};

// Fills group (all but its id when reference is empty) or returns the code of the first
// argument refused; why then says more where there is more to say (the BIC the bank data
// holds for the bank code, the length of the country's IBAN), else it is empty.
// instrument: the file's instrument, set when still empty; formats: the formats the
// library writes, whose BIC form the group's BIC must have.
std::int32_t BuildGroup(const GroupInput& in, const BankData& banks, const Formats& formats,
                        std::optional<Instrument>& instrument, Group& group, std::string& why);

// Splits the second address line ("1010 Wien") into post code and town (at most 35
// characters); without a recognisable post code the whole line is the town, and a line
// of one word with a digit ("75001") is a post code without town.
void SplitPostCodeAndTown(std::string_view line, std::string& postCode, std::string& town);

// Fills record for a file of instrument written in format, or returns the code of the
// first argument refused, with why as for BuildGroup.
std::int32_t BuildRecord(const RecordInput& in, Instrument instrument, PainFormat format,
                         const PendingAddress& address, const BankData& banks, Record& record,
                         std::string& why);

// Fills the amendment of a record built for group from the pending properties, or returns
// SEV_REC_AMENDMENT with why: an original value that is no mandate id, creditor identifier
// or IBAN, a debtor agent other than "SMNDA", an amendment of a credit transfer, or a change
// of bank under any sequence but FRST (the rulebook asks for a first debit then). An
// original value equal to the present one is no change; the account of a payer who changed
// bank is not given, SMNDA says it all.
std::int32_t BuildAmendment(const PendingAmendment& in, const Group& group, Record& record,
                            std::string& why);

}  // namespace paylib
