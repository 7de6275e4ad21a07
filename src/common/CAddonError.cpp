/*
 * Builds the text of an error message and shows it as an exclamation box, counting each box shown
 * so that callers can tell whether a failure was reported. A description set by
 * DifferentDescription replaces the looked-up one for the next message only. Any other exception
 * is wrapped into an AutomationError first.
 */
#include "common/CAddonError.h"

#include <cstdio>

#include "host/UserInteraction.h"

namespace kmdta {
namespace {

constexpr std::int32_t kErrAutomation = 440;

// Upper-case hexadecimal without leading zeros; a negative number shows its eight-digit
// two's-complement form.
std::string Hex(std::int32_t number) {
    char buf[16];
    // The unsigned cast shows a negative number in two's complement; for example, -1 shows as
    // "FFFFFFFF".
    std::snprintf(buf, sizeof buf, "%X", static_cast<std::uint32_t>(number));
    return buf;
}

}  // namespace

void CAddonError::DifferentDescription(const std::string& psMsg) { msDifferentDescription = psMsg; }

std::string CAddonError::GetErrorText(const std::string& /*psProcedure*/,
                                      const host::AutomationError& objErr) {
    std::string description;
    if (!msDifferentDescription.empty()) {
        description = std::move(msDifferentDescription);
        // A moved-from string is left in an unspecified state, so it is cleared so that the
        // replacement is used only once.
        msDifferentDescription.clear();
    } else {
        description = ErrorDescription(objErr.number(), objErr.description());
    }
    return "Fehler &H" + Hex(objErr.number()) + " in " + objErr.source() + "\r\n" + description;
}

void CAddonError::ShowErrText(const std::string& psProcedure, const host::AutomationError& objErr) {
    std::string body = GetErrorText(psProcedure, objErr);
    // The count rises before the box opens, so it includes a message whose box is still showing.
    ++mlShown;
    host::UI().MsgBox(body, host::mb::Exclamation | host::mb::OKOnly, "Fehler in " + psProcedure);
}

void CAddonError::ShowErrText(const std::string& psProcedure, const std::exception& objErr) {
    ShowErrText(psProcedure, ToAutomationError(objErr, psProcedure));
}

host::AutomationError ToAutomationError(const std::exception& e, const std::string& source) {
    if (const auto* ae = dynamic_cast<const host::AutomationError*>(&e)) return *ae;
    return host::AutomationError(kErrAutomation, source, e.what());
}

}  // namespace kmdta
