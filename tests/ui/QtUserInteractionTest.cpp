// The Qt message boxes: icon, buttons, default button, title and line breaks from the flags.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "ui/QtUserInteraction.h"

namespace kmdta::ui {
namespace {

namespace mb = host::mb;

// Each case pairs a combination of host message-box flags with the icon, the set of standard
// buttons and the default button the built box must have.
TEST(QtUserInteraction, MessageBoxFollowsTheFlags) {
    EnsureQtApplication(true);
    struct Case {
        int flags;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    // The last two cases differ in DefaultButton2, which moves the default from Yes to No; plain
    // OKOnly gets no icon.
    const Case cases[] = {
        {mb::OKOnly, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok},
        {mb::Critical, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok},
        {mb::Exclamation, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok},
        {mb::Information, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok},
        {mb::Question | mb::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes},
        {mb::Exclamation | mb::YesNo | mb::DefaultButton2, QMessageBox::Warning,
         QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // BuildMessageBox returns a box that is not shown and that the test owns. The text mixes
        // "\r\n" with a lone "\r", and both must come out as "\n".
        std::unique_ptr<QMessageBox> box(
            QtUserInteraction::BuildMessageBox("Zeile 1\r\nZeile 2\rZeile 3", c.flags, "Titel"));
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->standardButtons(), c.buttons);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
        EXPECT_EQ(box->windowTitle(), "Titel");
        EXPECT_EQ(box->text(), "Zeile 1\nZeile 2\nZeile 3");
        // German button texts, never Qt's English ones.
        QStringList texts;
        // The order of the buttons depends on the style, so the texts are sorted before they are
        // compared.
        for (auto* b : box->buttons()) texts << b->text();
        texts.sort();
        const QStringList expected =
            (c.flags & mb::YesNo) ? QStringList{"&Ja", "&Nein"} : QStringList{"OK"};
        EXPECT_EQ(texts, expected);
    }
}

// MsgBox runs the box modally. The timer queued before it clicks the wanted button inside that
// loop, and MsgBox must turn the clicked button into the matching host answer.
TEST(QtUserInteraction, AnswersAreTheButtonClicked) {
    EnsureQtApplication(true);
    QtUserInteraction ui;
    for (auto [button, answer] : {std::pair{QMessageBox::Yes, host::answer::Yes},
                                  std::pair{QMessageBox::No, host::answer::No}}) {
        // The init-capture copies the structured binding, because C++17 does not allow a lambda to
        // capture a structured binding directly.
        QTimer::singleShot(0, [button = button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->button(button)->click();
        });
        EXPECT_EQ(ui.MsgBox("Frage?", mb::Question | mb::YesNo, "T"), answer);
    }
}

}  // namespace
}  // namespace kmdta::ui
