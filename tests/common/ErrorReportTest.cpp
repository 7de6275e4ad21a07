// The error message layout, the replacement description and the description lookup.
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/CAddonError.h"
#include "host/ScriptedUI.h"

using namespace kmdta;
using host::AutomationError;

namespace {

// The fixture installs a ScriptedUI before each test so that message boxes are recorded instead of
// shown. It keeps a raw pointer to inspect them, and TearDown puts the previous UI back.
class ErrorReport : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = std::make_unique<host::ScriptedUI>();
        ui = s.get();
        previous = host::SetUI(std::move(s));
    }
    void TearDown() override { host::SetUI(std::move(previous)); }

    host::ScriptedUI* ui = nullptr;
    std::unique_ptr<host::UserInteraction> previous;
    // gtest builds a new fixture object for each test, so each test starts with a fresh
    // CAddonError and ShownCount counts only that test's messages.
    CAddonError err;
};

TEST_F(ErrorReport, BodyShowsHexNumberSourceAndDescription) {
    struct Case {
        std::int32_t number;
        const char* description;
        const char* expected;
    };
    // The number is printed in hex after "&H": 53 gives 35, 13 gives D, 1004 gives 3EC, and -1
    // prints its 32-bit pattern FFFFFFFF. An empty description is replaced by a standard text for
    // the number. For ItemNotFound, the standard text comes first and the given description
    // follows on its own line.
    const Case cases[] = {
        {5, "", "Fehler &H5 in Quelle\r\nUngültiger Prozeduraufruf oder ungültiges Argument"},
        {53, "Datei nicht gefunden: /x/a.xml",
         "Fehler &H35 in Quelle\r\nDatei nicht gefunden: /x/a.xml"},
        {13, "Typen unverträglich", "Fehler &HD in Quelle\r\nTypen unverträglich"},
        {host::err::ItemNotFound, "Tabelle 'Adressen' nicht gefunden",
         "Fehler &H80041002 in Quelle\r\nDas Element wurde in der Auflistung nicht gefunden.\r\n"
         "Tabelle 'Adressen' nicht gefunden"},
        {-1, "eigener Text", "Fehler &HFFFFFFFF in Quelle\r\neigener Text"},
        {1004, "", "Fehler &H3EC in Quelle\r\nAnwendungs- oder objektdefinierter Fehler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(err.GetErrorText("Proc", AutomationError(c.number, "Quelle", c.description)),
                  c.expected);
    }
}

// The box title names the procedure passed in, while the body's first line names the error's
// source. rfind from position 0 checks only that the body starts with that line.
TEST_F(ErrorReport, ShowErrTextIsAnExclamationBoxTitledWithTheProcedure) {
    err.ShowErrText("modTools.SetLogLevel", AutomationError(5, "modTools.ReadPrivateSetting", ""));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].title, "Fehler in modTools.SetLogLevel");
    EXPECT_EQ(ui->messages[0].flags, host::mb::Exclamation);
    EXPECT_EQ(ui->messages[0].text.rfind("Fehler &H5 in modTools.ReadPrivateSetting\r\n", 0), 0u);
    EXPECT_EQ(err.ShownCount(), 1);
}

// The replacement set by DifferentDescription is used for the next message only; the second
// identical call shows the error's own description again. 429 prints as &H1AD.
TEST_F(ErrorReport, DifferentDescriptionServesOneMessageOnly) {
    err.DifferentDescription("Excel konnte nicht gestartet werden");
    AutomationError e(429, "CInkasso.PrintLists", "ActiveX");
    err.ShowErrText("CInkasso.PrintLists", e);
    err.ShowErrText("CInkasso.PrintLists", e);
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[0].text,
              "Fehler &H1AD in CInkasso.PrintLists\r\nExcel konnte nicht gestartet werden");
    EXPECT_EQ(ui->messages[1].text, "Fehler &H1AD in CInkasso.PrintLists\r\nActiveX");
}

// An exception that is not an AutomationError is reported as &H1B8, that is 440, with its what()
// text as the description.
TEST_F(ErrorReport, OtherExceptionsAreShownWithTheirText) {
    err.ShowErrText("modSepaLists.ReadLs", std::runtime_error("kaputt"));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "Fehler &H1B8 in modSepaLists.ReadLs\r\nkaputt");
}

}  // namespace
