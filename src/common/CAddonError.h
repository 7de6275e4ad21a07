// Shows every failure in one fixed message-box layout:
//   title "Fehler in <procedure>"
//   body  "Fehler &H<hex number> in <source>\r\n<description>"
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "host/AutomationError.h"

namespace kmdta {

class CAddonError {
public:
    // Replacement description for the next message only.
    void DifferentDescription(const std::string& psMsg);

    // Shows the error as an exclamation box with an OK button. objErr is the error the
    // procedure caught.
    void ShowErrText(const std::string& psProcedure, const host::AutomationError& objErr);
    // Any other exception is shown as an automation error of its own (number 440,
    // source = procedure, description = what()).
    void ShowErrText(const std::string& psProcedure, const std::exception& objErr);

    // The body ShowErrText would show (not the title).
    std::string GetErrorText(const std::string& psProcedure, const host::AutomationError& objErr);

    // How many error messages this object has shown; the entry object compares it before
    // and after a call to learn whether a worker reported a failure.
    long ShownCount() const { return mlShown; }

private:
    std::string msDifferentDescription;
    long mlShown = 0;
};

// The German description for an error number this program can raise, or `fallback`
// when the number has none of its own.
std::string ErrorDescription(std::int32_t number, const std::string& fallback);

// Wraps any exception into an AutomationError (AutomationErrors pass unchanged).
host::AutomationError ToAutomationError(const std::exception& e, const std::string& source);

}  // namespace kmdta
