// The ISO external return reason codes of SEPA direct debits, with their German text and
// what a return for the reason means for the mandate.
#pragma once

#include <string>
#include <string_view>

namespace hostreturns {

enum class Consequence {
    MandateEnded,  // the mandate no longer holds: the next collection skips it
    CollectAgain,  // the payment may be collected again on a new due date
};

struct Reason {
    std::string code;  // as the bank gave it, in capitals
    std::string text;
    Consequence consequence = Consequence::CollectAgain;
    bool known = false;
};

// The code's row; a code the table does not know gets the text "Unbekannter Rückgabegrund"
// and leaves the mandate as it is (a person decides).
Reason LookUpReason(std::string_view code);

}  // namespace hostreturns
