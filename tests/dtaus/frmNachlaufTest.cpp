// The post-run dialog: texts, preset, the three ways out, and when it shows itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "common/Globals.h"
#include "host/ScriptedUI.h"
#include "ui/QtUserInteraction.h"
#include "ui/XPFrame.h"
#include "ui/frmNachlauf.h"

namespace kmdta::ui {
namespace {

// Radio buttons take a click on their indicator or text, not anywhere in their row.
void ClickOption(QRadioButton* b) {
    // Clicks 6 pixels from the left edge, halfway down, where the indicator sits.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Finds a child widget by object name and reports a missing one as a non-fatal failure naming it.
template <typename W>
W* Child(QWidget& dlg, const char* name) {
    W* w = dlg.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class frmNachlaufTest : public ::testing::Test {
protected:
    // Uses the offscreen platform unless one is set, so the tests run without a display. `argc`
    // and `argv` are static because `QApplication` keeps references to them for its whole life.
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "frmNachlaufTest";
        static char* argv[] = {name, nullptr};
        // Creates the application only once, even if another suite already made one.
        if (!qApp) new QApplication(argc, argv);
    }
    // The dialog shows these globals as its title and version label.
    void SetUp() override {
        gAddonName = "Lastschriften";
        gVersion = "Version 2.1.0.37";
    }
};

TEST_F(frmNachlaufTest, LoadsWithItsTextsAndTheListOnlyPreset) {
    frmNachlauf dlg;
    EXPECT_EQ(dlg.windowTitle(), "Lastschriften");
    EXPECT_EQ(Child<QLabel>(dlg, "lblVersion")->text(), "Version 2.1.0.37");
    EXPECT_EQ(Child<QLabel>(dlg, "Label1")->text(),
              "Die Datenaustauschdatei wird erstellt und  unter folgendem Dateinamen gespeichert:");
    // The file-name text before any name is passed in.
    EXPECT_EQ(dlg.Text1(), "%d\n");
    EXPECT_TRUE(Child<QLabel>(dlg, "Label3")
                    ->text()
                    .endsWith("zu Ihrer Bank geben.\nAbhängig hiervon können unterschiedliche "
                              "Unterlagen erstellt werden:"));
    EXPECT_TRUE(Child<QLabel>(dlg, "Label4")->text().contains("DIRAD_Iradiri"));
    auto* frame = Child<XPFrame>(dlg, "XPFrame1");
    EXPECT_EQ(frame->Caption(), "Wählen Sie aus");
    auto* option1 = Child<QRadioButton>(dlg, "Option1");
    auto* optionButton1 = Child<QRadioButton>(dlg, "OptionButton1");
    EXPECT_EQ(option1->parentWidget(), frame);
    EXPECT_EQ(option1->text(), "Diskettenbegleitzettel und Liste");
    EXPECT_EQ(optionButton1->text(), "Nur Liste drucken (DFÜ)");
    // The list-only option starts checked, and `Choice` starts at 0.
    EXPECT_TRUE(optionButton1->isChecked());
    EXPECT_EQ(Child<QPushButton>(dlg, "cmdOK")->text(), "OK");
    EXPECT_EQ(Child<QPushButton>(dlg, "cmdCancel")->text(), "Abbrechen");
    EXPECT_EQ(dlg.Choice, 0);
}

TEST_F(frmNachlaufTest, TheWaysOutGiveTheirChoice) {
    // OK gives 0 for list only or 1 for the note; Abbrechen and Escape both give 9, whichever
    // option is checked.
    struct Case {
        const char* name;
        bool pickNote;
        int way;  // 0 OK, 1 Abbrechen, 2 Escape
        int choice;
    } cases[] = {
        {"OK untouched", false, 0, 0},
        {"OK with note", true, 0, 1},
        {"Abbrechen", true, 1, 9},
        {"Escape", false, 2, 9},
    };
    for (const auto& c : cases) {
        frmNachlauf dlg;
        dlg.show();
        if (c.pickNote) ClickOption(Child<QRadioButton>(dlg, "Option1"));
        if (c.way == 0) QTest::mouseClick(Child<QPushButton>(dlg, "cmdOK"), Qt::LeftButton);
        if (c.way == 1) QTest::mouseClick(Child<QPushButton>(dlg, "cmdCancel"), Qt::LeftButton);
        if (c.way == 2) QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(dlg.Choice, c.choice) << c.name;
        EXPECT_FALSE(dlg.isVisible()) << c.name;
    }
}

TEST_F(frmNachlaufTest, ShowsItselfOnlyWithTheDesktopFrontEnd) {
    auto old = host::SetUI(std::make_unique<host::ScriptedUI>());
    // With the scripted front end, `ShowNachlauf` returns no choice and shows nothing.
    EXPECT_EQ(ShowNachlauf("x"), std::nullopt);

    host::SetUI(std::make_unique<QtUserInteraction>());
    QString shownText;
    // `ShowNachlauf` blocks while its dialog runs; this zero-delay timer fires inside that event
    // loop, finds the visible dialog, reads its text and answers with note and OK.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmNachlauf*>(w); d && d->isVisible()) {
                shownText = d->Text1();
                ClickOption(d->findChild<QRadioButton*>("Option1"));
                QTest::mouseClick(d->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            }
    });
    EXPECT_EQ(ShowNachlauf("/daten/DIRAD_Iradiri/DTAUS/EURO/DTAUS0.TXT\r\n"), 1);
    // The CR LF at the end of the passed name is shown as a single line feed.
    EXPECT_EQ(shownText, "/daten/DIRAD_Iradiri/DTAUS/EURO/DTAUS0.TXT\n");
    // Reinstates the front end that was there before the test.
    host::SetUI(std::move(old));
}

}  // namespace
}  // namespace kmdta::ui
