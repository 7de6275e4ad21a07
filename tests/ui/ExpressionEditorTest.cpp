// The host's expression editor dialog on a real host database.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "AddonFixture.h"
#include "hostdb/ExpressionEditorDialog.h"

namespace kmdta::test {
namespace {

using hostdb::gui::ExpressionEditorDialog;

// Every test here runs on the fixture's fresh database plus a table "Mitglieder" with one text and
// one currency field.
class ExpressionEditor : public AddonFixture {
protected:
    void SetUp() override {
        AddonFixture::SetUp();
        // The field list is filled from this table, so InsertsFieldsAndFunctionsAtTheCursor
        // expects exactly two entries; adding a field here changes that count.
        hostdb::AddTable(*app_, "Mitglieder", {{"Name", "text", ""}, {"Beitrag", "currency", ""}});
    }
};

TEST_F(ExpressionEditor, InsertsFieldsAndFunctionsAtTheCursor) {
    ExpressionEditorDialog dlg(*gDB, "Mitglieder", "Ausdruck für Betrag");
    EXPECT_EQ(dlg.windowTitle(), "Ausdruck für Betrag");
    EXPECT_EQ(dlg.findChild<QComboBox*>("cboTables")->currentText(), "Mitglieder");
    auto* fields = dlg.findChild<QListWidget*>("lstFields");
    ASSERT_EQ(fields->count(), 2);

    // The expected result shows the field put after the existing text in the form Table->Field, so
    // SetExpression leaves the cursor at the end.
    dlg.SetExpression("\"Beitrag \" & ");
    // Emitting itemActivated directly has the same effect as a double-click or Enter on the first
    // row, and the dialog does not have to be shown.
    emit fields->itemActivated(fields->item(0));
    EXPECT_EQ(dlg.Expression(), "\"Beitrag \" & Mitglieder->Name");

    // Functions the parser of this database does not know are not offered.
    auto* functions = dlg.findChild<QListWidget*>("lstFunctions");
    ASSERT_GT(functions->count(), 0);
    // Every offered entry must contain an opening parenthesis, so the list holds function calls
    // and no bare names.
    for (int i = 0; i < functions->count(); ++i) {
        const std::string text = functions->item(i)->text().toStdString();
        EXPECT_NE(text.find('('), std::string::npos) << text;
    }
}

TEST_F(ExpressionEditor, ChecksWithTheHostParserBeforeHandingBack) {
    ExpressionEditorDialog dlg(*gDB, "Mitglieder", "x");
    auto* status = dlg.findChild<QLabel*>("lblStatus");
    // "Nichtda" is no field of the table, so the host parser rejects the expression and Check
    // returns false.
    dlg.SetExpression("Mitglieder->Nichtda");
    EXPECT_FALSE(dlg.Check());
    EXPECT_TRUE(status->text().startsWith("Der Ausdruck ist fehlerhaft: "));
    // The visibility check further down only means something because the dialog is shown before
    // accept() is tried.
    dlg.show();
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());  // an invalid expression is not handed back

    dlg.SetExpression("Mitglieder->Name & \"!\"");
    EXPECT_TRUE(dlg.Check());
    EXPECT_EQ(status->text(), "Der Ausdruck ist gültig.");
    dlg.SetExpression("");
    EXPECT_TRUE(dlg.Check());  // optional boxes may stay empty
}

// Edit runs the dialog modally. The single-shot timer fires inside that modal loop, finds the
// dialog as the active modal widget, sets new text and clicks OK or Cancel. The argument must
// change only on OK.
TEST_F(ExpressionEditor, EditReturnsTheTextThroughTheArgument) {
    hostdb::gui::QtExpressionEditor editor;
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        // A zero-delay timer runs only once an event loop spins, so it has to be queued before
        // Edit is called in order to fire inside Edit's own loop.
        QTimer::singleShot(0, [confirm] {
            auto* dlg = qobject_cast<ExpressionEditorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->SetExpression("Trim(Mitglieder->Name)");
            dlg->findChild<QPushButton*>(confirm ? "cmdOK" : "cmdCancel")->click();
        });
        std::string expression = "Mitglieder->Name";
        EXPECT_EQ(editor.Edit(nullptr, expression, *gDB, "Mitglieder", "Ausdruck"), confirm);
        EXPECT_EQ(expression, confirm ? "Trim(Mitglieder->Name)" : "Mitglieder->Name");
    }
}

// A table the database does not hold makes Edit throw host::AutomationError; the expression passed
// in is empty.
TEST_F(ExpressionEditor, UnknownTableIsAnError) {
    hostdb::gui::QtExpressionEditor editor;
    std::string expression;
    EXPECT_THROW(editor.Edit(nullptr, expression, *gDB, "Gibtsnicht", "x"), host::AutomationError);
}

}  // namespace
}  // namespace kmdta::test
