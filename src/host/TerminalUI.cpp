/*
 * Implements the terminal front end over the given input and error streams. Messages and the
 * Yes/No prompt go to the error stream, and answers are read line by line from the input.
 * progressShown_ records whether a progress line is open, so the next message or prompt first ends
 * it with a newline.
 */
#include "host/TerminalUI.h"

#include <algorithm>
#include <cctype>

#include "host/BatchUI.h"

namespace host {
namespace {

// Strips leading and trailing whitespace and lowercases what is left, so " JA " becomes "ja".
std::string Trimmed(std::string s) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct Reply {
    const char* word;
    int answer;
};
constexpr Reply kReplies[] = {{"j", answer::Yes},   {"ja", answer::Yes}, {"y", answer::Yes},
                              {"yes", answer::Yes}, {"n", answer::No},   {"nein", answer::No},
                              {"no", answer::No}};

}  // namespace

void TerminalUI::EndProgress() {
    if (!progressShown_) return;
    err_ << "\n";
    progressShown_ = false;
}

int TerminalUI::MsgBox(const std::string& text, int flags, const std::string& title) {
    EndProgress();
    std::string head = title;
    std::string icon = IconWord(flags);
    if (!icon.empty()) head = head.empty() ? icon : head + " (" + icon + ")";
    if (!head.empty()) err_ << "== " << head << " ==\n";
    err_ << text << "\n";
    if ((flags & mb::ButtonMask) != mb::YesNo) {
        err_.flush();
        return answer::OK;
    }

    // DefaultButton2 makes No the default, and any other default bits make Yes. An empty line
    // returns that default, and an unknown word repeats the prompt.
    const int def = (flags & mb::DefaultMask) == mb::DefaultButton2 ? answer::No : answer::Yes;
    for (;;) {
        err_ << (def == answer::Yes ? "Ja/Nein [J/n]: " : "Ja/Nein [j/N]: ");
        err_.flush();
        std::string line;
        // No more input: the answer that changes nothing.
        if (!std::getline(in_, line)) {
            err_ << "\n";
            return answer::No;
        }
        std::string reply = Trimmed(line);
        if (reply.empty()) return def;
        for (const auto& r : kReplies)
            if (reply == r.word) return r.answer;
        err_ << "Bitte mit j (Ja) oder n (Nein) antworten.\n";
    }
}

void TerminalUI::Progress(const std::string& text) {
    // When no line is shown there is nothing to clear, so an empty text then writes nothing.
    if (text.empty() && !progressShown_) return;
    // Carriage return and "erase to end of line" rewrite the same line.
    err_ << "\r" << text << "\x1b[K";
    err_.flush();
    progressShown_ = !text.empty();  // an empty text clears the line
}

std::string TerminalUI::BrowseForFolder(const std::string& title) {
    EndProgress();
    err_ << (title.empty() ? "Ordner" : title) << " (leer = abbrechen): ";
    err_.flush();
    std::string line;
    if (!std::getline(in_, line)) return {};
    auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // Keeps the text from the first non-blank up to the last character that is not a blank, tab or
    // carriage return, so "  /tmp/x \r" gives "/tmp/x".
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace host
