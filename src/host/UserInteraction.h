// The one service through which the add-on talks to the user: message boxes, the host's
// "process pending messages", progress of long runs and the folder picker.
//
// Front ends (set by the program at start-up): Qt dialogs, a terminal, batch (messages to
// stderr, questions answered by policy) and a scripted one for tests.
#pragma once

#include <memory>
#include <string>

namespace host {

// Message box flags, the platform's values; combine with |.
namespace mb {
constexpr int OKOnly = 0;
constexpr int YesNo = 4;
constexpr int Critical = 16;  // stop icon
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
constexpr int IconMask = 0x70;
constexpr int ButtonMask = 0x0F;
constexpr int DefaultMask = 0x300;
}  // namespace mb

// Answers.
namespace answer {
constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
}  // namespace answer

class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    virtual int MsgBox(const std::string& text, int flags, const std::string& title) = 0;
    // Let the host process pending window messages (between two exchange files).
    virtual void DoEvents() {}
    // Progress of a long run; front ends without a screen to update ignore it.
    virtual void Progress(const std::string& /*text*/) {}
    // Progress of a run that counts: `done` of `total` entries, the last of them in `file`.
    // Front ends without a bar to fill show `text` as any other progress.
    virtual void ProgressCount(const std::string& text, const std::string& /*file*/, long /*done*/,
                               long /*total*/) {
        Progress(text);
    }
    // The system folder picker; empty text when cancelled.
    virtual std::string BrowseForFolder(const std::string& /*title*/) { return {}; }
    // True for a front end that shows windows on the desktop, where the add-on's own dialogs
    // (the post-run dialog) may be shown instead of questions.
    virtual bool ShowsWindows() const { return false; }
};

// The service in force; never null (a batch front end that answers No is the default).
UserInteraction& UI();
// Installs a front end and returns the one it replaced.
std::unique_ptr<UserInteraction> SetUI(std::unique_ptr<UserInteraction> ui);

}  // namespace host
