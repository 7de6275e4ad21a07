// How the DTAUS writer learns which documents to print: the post-run dialog frmNachlauf on
// the desktop, a fixed answer given on the command line, or two questions through the
// user-interaction service on a terminal or in batch runs.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kmdta::dtaus {

// The values of frmNachlauf's Choice.
namespace choice {
constexpr int ListOnly = 0;     // "Nur Liste drucken (DFÜ)"
constexpr int NoteAndList = 1;  // "Diskettenbegleitzettel und Liste"
constexpr int Cancelled = 9;
}  // namespace choice

// A fixed answer for every following run (std::nullopt asks again).
void SetPresetChoice(std::optional<int> choice);

// The post-run dialog. It is given the text of its file name box (the exchange file name
// already put in place of "%d") and answers the dialog's Choice, or std::nullopt when it
// cannot be shown in this program (no desktop front end).
using PostRunDialog = std::function<std::optional<int>(const std::string& sText1)>;
void SetPostRunDialog(PostRunDialog dialog);

// The text of the file name box before the file name is put in.
inline constexpr const char* kText1Template = "%d\r\n";

// The preset when there is one, else the dialog, else the questions:
//   1. the file name and "Soll die Datenaustauschdatei jetzt erstellt werden?" (No cancels);
//   2. "Diskettenbegleitzettel und Liste drucken?" (No prints the list only).
int AskPostRunChoice(const std::string& sExchangeFile);

}  // namespace kmdta::dtaus
