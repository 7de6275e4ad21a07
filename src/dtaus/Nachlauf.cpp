/*
 * Settles the post-run choice in a fixed order: a stored preset, then a registered dialog, then
 * two yes/no message boxes. The preset and the dialog are kept in function-local statics, so
 * setting either one affects every later call.
 */
#include "dtaus/Nachlauf.h"

#include "common/Globals.h"
#include "host/UserInteraction.h"

namespace kmdta::dtaus {
namespace {

std::optional<int>& Preset() {
    static std::optional<int> preset;
    return preset;
}

PostRunDialog& Dialog() {
    static PostRunDialog dialog;
    return dialog;
}

// Only the first "%d" is replaced. With the template "%d\r\n", the result is the file path
// followed by CRLF.
std::string ReplaceFileName(const std::string& sTemplate, const std::string& sFile) {
    std::string s = sTemplate;
    const auto pos = s.find("%d");
    if (pos != std::string::npos) s.replace(pos, 2, sFile);
    return s;
}

}  // namespace

void SetPresetChoice(std::optional<int> choice) { Preset() = choice; }

void SetPostRunDialog(PostRunDialog dialog) { Dialog() = std::move(dialog); }

int AskPostRunChoice(const std::string& sExchangeFile) {
    if (Preset()) return *Preset();
    const std::string sText1 = ReplaceFileName(kText1Template, sExchangeFile);
    if (Dialog()) {
        // A dialog that answers std::nullopt falls through to the message boxes.
        if (auto c = Dialog()(sText1)) return *c;
    }
    using namespace host;
    const std::string sCreate =
        "Die Datenaustauschdatei wird erstellt und unter folgendem Dateinamen gespeichert:\r\n" +
        sText1 + "\r\nSoll die Datenaustauschdatei jetzt erstellt werden?";
    if (UI().MsgBox(sCreate, mb::YesNo | mb::Question, gAddonName) != answer::Yes)
        return choice::Cancelled;
    const std::string sPrint =
        "Diskettenbegleitzettel und Liste drucken?\r\n"
        "(Nein: Nur Liste drucken (DFÜ))";
    // No is the default button here, and a No answer leads to ListOnly.
    return UI().MsgBox(sPrint, mb::YesNo | mb::Question | mb::DefaultButton2, gAddonName) ==
                   answer::Yes
               ? choice::NoteAndList
               : choice::ListOnly;
}

}  // namespace kmdta::dtaus
