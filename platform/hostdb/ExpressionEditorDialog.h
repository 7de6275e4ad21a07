// The host's expression editor: a dialog that lists the fields of the tables and the
// functions of the host language, inserts them into the expression at the cursor and checks
// the expression with the host parser before it hands it back.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "host/Host.h"

namespace Ui {
class ExpressionEditorDialog;
}

namespace hostdb::gui {

// Makes Application::CreateExpressionEditor hand out this dialog; called once at start-up by
// a program that shows dialogs.
void InstallExpressionEditor();

class ExpressionEditorDialog : public QDialog {
    Q_OBJECT

public:
    ExpressionEditorDialog(host::Database& db, const std::string& table, const QString& caption,
                           QWidget* parent = nullptr);
    ~ExpressionEditorDialog() override;

    void SetExpression(const std::string& expression);
    std::string Expression() const;

    // Compiles the expression with the host parser and shows the outcome; the empty text
    // counts as valid.
    bool Check();
    // Inserts text at the cursor; the cursor then stands `back` characters before its end.
    void Insert(const QString& text, int back = 0);

    void accept() override;

private:
    void ShowFields();
    void ShowFunctions();

    std::unique_ptr<Ui::ExpressionEditorDialog> ui;
    host::Database& mDb;
};

// host::ExpressionEditor on top of the dialog. The parent window is a QWidget* (or null).
class QtExpressionEditor : public host::ExpressionEditor {
public:
    bool Edit(void* parentWindow, std::string& expression, host::Database& db,
              const std::string& table, const std::string& caption) override;
};

}  // namespace hostdb::gui
