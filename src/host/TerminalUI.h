// The front end of an interactive terminal: messages go to stderr, Yes/No questions are
// asked on the terminal (Enter takes the box's default button), progress is one line on
// stderr that is rewritten in place, and the folder picker asks for a path.
#pragma once

#include <iostream>
#include <string>

#include "host/UserInteraction.h"

namespace host {

class TerminalUI : public UserInteraction {
public:
    explicit TerminalUI(std::istream& in = std::cin, std::ostream& err = std::cerr)
        : in_(in), err_(err) {}
    ~TerminalUI() override { EndProgress(); }

    int MsgBox(const std::string& text, int flags, const std::string& title) override;
    void Progress(const std::string& text) override;
    std::string BrowseForFolder(const std::string& title) override;

private:
    void EndProgress();

    std::istream& in_;
    std::ostream& err_;
    bool progressShown_ = false;
};

}  // namespace host
