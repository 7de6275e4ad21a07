// The terminal and batch front ends of the user-interaction service.
#include <gtest/gtest.h>

#include <sstream>

#include "host/BatchUI.h"
#include "host/TerminalUI.h"

using namespace host;

namespace {

// Each case builds a fresh BatchUI and error stream. When the flags offer Yes and No, the answer
// is the policy. Otherwise it is OK, so policy No with OKOnly still yields OK. Title and text are
// always written to the stream.
TEST(BatchFrontEnd, PrintsEveryMessageWithTitleAndAnswersByPolicy) {
    struct Case {
        int policy;
        int flags;
        int expected;
    };
    // DefaultButton2 with policy Yes still yields Yes, so the default button does not override the
    // policy in batch mode.
    const Case cases[] = {
        {answer::No, mb::YesNo | mb::Question, answer::No},
        {answer::Yes, mb::YesNo | mb::Question, answer::Yes},
        {answer::Yes, mb::YesNo | mb::DefaultButton2, answer::Yes},
        {answer::Yes, mb::Exclamation, answer::OK},
        {answer::No, mb::OKOnly, answer::OK},
    };
    for (const auto& c : cases) {
        std::ostringstream err;
        BatchUI ui(c.policy, err);
        EXPECT_EQ(ui.MsgBox("Wirklich?", c.flags, "KMDTA"), c.expected);
        EXPECT_NE(err.str().find("KMDTA"), std::string::npos);
        EXPECT_NE(err.str().find("Wirklich?"), std::string::npos);
    }
    // A stream of its own, so the empty check sees only what Progress wrote.
    std::ostringstream err;
    BatchUI ui(answer::Yes, err);
    ui.Progress("Datei 1 von 3");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(ui.BrowseForFolder(""), "");
}

// An empty line takes the first button, or the second when DefaultButton2 is set. " Nein " is read
// trimmed as No, and "j" and "y" as Yes. An unknown line such as "vielleicht" is asked again. At
// end of input the answer is No for YesNo and OK for OKOnly.
TEST(TerminalFrontEnd, EnterTakesTheDefaultButton) {
    struct Case {
        const char* input;
        int flags;
        int expected;
    };
    const Case cases[] = {
        {"\n", mb::YesNo, answer::Yes},
        {"\n", mb::YesNo | mb::DefaultButton2, answer::No},
        {"j\n", mb::YesNo | mb::DefaultButton2, answer::Yes},
        {" Nein \n", mb::YesNo, answer::No},
        {"vielleicht\ny\n", mb::YesNo | mb::DefaultButton2, answer::Yes},
        {"", mb::YesNo, answer::No},  // no input left: the answer that changes nothing
        {"", mb::OKOnly | mb::Information, answer::OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::istringstream in(c.input);
        std::ostringstream err;
        TerminalUI ui(in, err);
        EXPECT_EQ(ui.MsgBox("Einträge zurückholen?", c.flags, "KMDTA"), c.expected);
        EXPECT_NE(err.str().find("Einträge zurückholen?"), std::string::npos);
    }
}

// Each Progress writes a carriage return, the text and ESC[K to erase the rest of the line, so
// updates overwrite one line. MsgBox first ends that line with a line break, then writes "== title
// ==" and the text.
TEST(TerminalFrontEnd, ProgressRewritesOneLineAndEndsItBeforeAMessage) {
    std::istringstream in;
    std::ostringstream err;
    TerminalUI ui(in, err);
    ui.Progress("Datei 1");
    ui.Progress("Datei 2");
    ui.MsgBox("Fertig", mb::OKOnly, "KMDTA");
    EXPECT_EQ(err.str(), "\rDatei 1\x1b[K\rDatei 2\x1b[K\n== KMDTA ==\nFertig\n");

    // An empty text clears a shown line and writes nothing otherwise.
    std::ostringstream err2;
    TerminalUI ui2(in, err2);
    ui2.Progress("");
    ui2.Progress("Datei 1");
    ui2.Progress("");
    // With an empty title no heading line is written. Because the empty Progress just before
    // cleared the line, MsgBox adds no line break first.
    ui2.MsgBox("Fertig", mb::OKOnly, "");
    EXPECT_EQ(err2.str(), "\rDatei 1\x1b[K\r\x1b[KFertig\n");
}

// Each call reads one line with outer spaces trimmed, so "  /tmp/Ziel " gives "/tmp/Ziel". The
// following empty line and then end of input both give "".
TEST(TerminalFrontEnd, FolderPickerReadsAPathEmptyCancels) {
    std::istringstream in("  /tmp/Ziel \n\n");
    std::ostringstream err;
    TerminalUI ui(in, err);
    EXPECT_EQ(ui.BrowseForFolder(""), "/tmp/Ziel");
    EXPECT_EQ(ui.BrowseForFolder(""), "");
    EXPECT_EQ(ui.BrowseForFolder(""), "");  // end of input
}

}  // namespace
