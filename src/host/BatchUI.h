// The front end of unattended runs: every message goes to stderr with its title, every
// Yes/No question gets the answer chosen on the command line (No unless told otherwise,
// the answer that changes nothing), progress is not shown and the folder picker is
// cancelled.
#pragma once

#include <iostream>
#include <string>

#include "host/UserInteraction.h"

namespace host {

class BatchUI : public UserInteraction {
public:
    explicit BatchUI(int yesNoAnswer = answer::No, std::ostream& err = std::cerr)
        : answer_(yesNoAnswer), err_(err) {}

    int MsgBox(const std::string& text, int flags, const std::string& title) override;
    std::string BrowseForFolder(const std::string& title) override;

private:
    int answer_;
    std::ostream& err_;
};

// The kind of box as a word in front of the message ("Frage", "Achtung", ...); empty for a
// plain box. Shared by the text front ends.
std::string IconWord(int flags);

}  // namespace host
