/*
 * Prints message boxes as lines on the error stream for unattended runs: each box becomes one line
 * headed by its title and icon word, and only a Yes/No box gets the preset answer, echoed below
 * it.
 */
#include "host/BatchUI.h"

namespace host {

std::string IconWord(int flags) {
    switch (flags & mb::IconMask) {
        case mb::Critical:
            return "Fehler";
        case mb::Question:
            return "Frage";
        case mb::Exclamation:
            return "Achtung";
        case mb::Information:
            return "Hinweis";
        default:
            return {};
    }
}

int BatchUI::MsgBox(const std::string& text, int flags, const std::string& title) {
    std::string head = title;
    std::string icon = IconWord(flags);
    // Title "Lauf" with Exclamation gives "Lauf (Achtung): "; no title gives "Achtung: ".
    if (!icon.empty()) head = head.empty() ? icon : head + " (" + icon + ")";
    err_ << (head.empty() ? "" : head + ": ") << text << "\n";
    if ((flags & mb::ButtonMask) != mb::YesNo) return answer::OK;
    err_ << "  -> " << (answer_ == answer::Yes ? "Ja" : "Nein") << " (--answer)\n";
    err_.flush();
    return answer_;
}

std::string BatchUI::BrowseForFolder(const std::string& title) {
    err_ << (title.empty() ? "Ordner wählen" : title)
         << ": abgebrochen (keine Auswahl im Stapelbetrieb)\n";
    return {};
}

}  // namespace host
