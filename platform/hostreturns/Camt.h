// The bank's notifications (camt.054) and statements (camt.053), versions 001.02 and
// 001.08: the returned or rejected direct debits they report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/Variant.h"

namespace hostreturns {

// One transaction with return information.
struct ReturnLine {
    int entry = 0;  // the booking's number in the file, from 1
    std::string endToEndId, mandateId;
    std::string reasonCode;  // the ISO code, or the bank's own one
    std::string additionalInfo;
    std::string bankReference;  // the bank's reference of the transaction or its booking
    std::string debtor;
    host::Currency amount;               // the amount of the returned debit
    host::Currency charges;              // what the bank charged for the return
    std::optional<host::Date> dueDate;   // the settlement date of the returned debit
    std::optional<host::Date> bookedOn;  // when the bank booked the return
};

struct CamtFile {
    std::string kind;  // "camt.054.001.08", ...
    long entries = 0;  // bookings read
    std::vector<ReturnLine> returns;
};

// Raises host::AutomationError with a German description for a file that cannot be read,
// is no well-formed XML or is no camt.053/camt.054 of the two versions.
CamtFile ReadCamt(const std::string& path);

// An ISO 20022 amount ("1200.5", "60.00") as currency; none for anything else.
std::optional<host::Currency> ParseIsoAmount(std::string_view text);

}  // namespace hostreturns
