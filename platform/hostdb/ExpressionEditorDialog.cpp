/*
 * Builds the host's expression editor dialog. The constructor adds a button for each operator,
 * fills the table list, and lists the fields of the chosen table. It also lists only those
 * functions whose sample the database's parser compiles. Buttons and activated list items put
 * their text at the cursor through Insert. Check compiles the whole text with the same parser and
 * shows the outcome, and accept closes the dialog only when Check passes. QtExpressionEditor::Edit
 * runs the dialog modally, and InstallExpressionEditor registers MakeEditor as the factory behind
 * Application::CreateExpressionEditor.
 */
#include "hostdb/ExpressionEditorDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <exception>

#include "hostdb/HostDb.h"
#include "ui_ExpressionEditorDialog.h"

namespace hostdb::gui {

namespace {

// Functions offered for insertion. Only those the parser of the open database accepts (the
// sample compiles) are listed. `back` places the cursor inside the parentheses.
struct Function {
    const char* text;
    // Characters from the end of text where the cursor lands. For "Left(, 1)" (9 characters), 4
    // leaves the cursor after "Left(", before ", 1)".
    int back;
    // What ShowFunctions compiles to test the function. The inserted text itself would not
    // compile, because its arguments are empty.
    const char* sample;
    const char* description;
};
// Listed in this order, less those the parser rejects.
constexpr Function kFunctions[] = {
    {"Date()", 0, "Date()", "Das heutige Datum"},
    {"Now()", 0, "Now()", "Datum und Uhrzeit von jetzt"},
    {"Trim()", 1, "Trim(\"\")", "Text ohne Leerzeichen am Anfang und Ende"},
    {"Upper()", 1, "Upper(\"\")", "Text in Großbuchstaben"},
    {"Lower()", 1, "Lower(\"\")", "Text in Kleinbuchstaben"},
    {"Left(, 1)", 4, "Left(\"\", 1)", "Die ersten n Zeichen eines Textes"},
    {"Right(, 1)", 4, "Right(\"\", 1)", "Die letzten n Zeichen eines Textes"},
    {"Mid(, 1, 1)", 7, "Mid(\"\", 1, 1)", "n Zeichen eines Textes ab Position p"},
    {"Len()", 1, "Len(\"\")", "Länge eines Textes"},
    {"Str()", 1, "Str(1)", "Zahl als Text"},
    {"Val()", 1, "Val(\"1\")", "Text als Zahl"},
    {"IIf(, , )", 5, "IIf(1 = 1, 1, 2)", "Wert abhängig von einer Bedingung"},
    {"Format(, \"dd.mm.yyyy\")", 16, "Format(Date(), \"dd.mm.yyyy\")", "Datum als Text"},
    {"AbsenderName()", 0, "AbsenderName()", "Name des Absenders"},
    {"AbsenderKontoinhaber()", 0, "AbsenderKontoinhaber()", "Kontoinhaber des Absenders"},
    {"AbsenderIBAN()", 0, "AbsenderIBAN()", "IBAN des Absenders"},
    {"AbsenderSWIFTBIC()", 0, "AbsenderSWIFTBIC()", "BIC des Absenders"},
    {"AbsenderGlaeubigerID()", 0, "AbsenderGlaeubigerID()", "Gläubiger-ID des Absenders"},
};

// The spaces around the binary operators are inserted with them. The button labels show the
// trimmed form.
constexpr const char* kOperators[] = {" + ", " - ", " * ",   " / ",  " & ",   " = ", " <> ",
                                      " < ", " > ", " AND ", " OR ", " NOT ", "(",   ")"};

// A new editor object for each call; the caller owns it.
std::unique_ptr<host::ExpressionEditor> MakeEditor() {
    return std::make_unique<QtExpressionEditor>();
}

}  // namespace

void InstallExpressionEditor() { SetExpressionEditorFactory(&MakeEditor); }

ExpressionEditorDialog::ExpressionEditorDialog(host::Database& db, const std::string& table,
                                               const QString& caption, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ExpressionEditorDialog>()), mDb(db) {
    ui->setupUi(this);
    setWindowTitle(caption);

    for (const char* op : kOperators) {
        // "&" marks a mnemonic in a button text; "&&" shows the operator itself.
        auto* b = new QPushButton(QString::fromUtf8(op).trimmed().replace("&", "&&"), this);
        // Not a default button, so Enter in the dialog does not press an operator. No focus, so
        // the expression field keeps the keyboard.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        // Width comes from the label plus a 16-pixel margin, and may grow by at most 8 more, so
        // the short labels stay narrow.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
        b->setMaximumWidth(b->minimumWidth() + 8);
        const QString text = QString::fromUtf8(op);
        // Captures the untrimmed text, so the surrounding spaces go into the expression.
        connect(b, &QPushButton::clicked, this, [this, text] { Insert(text); });
        ui->layOperators->addWidget(b);
    }
    ui->layOperators->addStretch();

    host::Tables& tables = db.GetTables();
    // The exception leaves the constructor before any list is filled, so no dialog is made.
    const host::TablePtr selected = tables.Item(table);  // an unknown table is an error
    for (int i = 0; i < tables.Count(); ++i)
        ui->cboTables->addItem(QString::fromStdString(tables.Item(i)->Name()));
    // Set before currentIndexChanged is connected, so ShowFields is called once by hand just
    // below.
    ui->cboTables->setCurrentText(QString::fromStdString(selected->Name()));
    ShowFields();
    ShowFunctions();

    connect(ui->cboTables, &QComboBox::currentIndexChanged, this, [this] { ShowFields(); });
    connect(ui->lstFields, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The field is inserted as Table->Field, qualified by the table the combo box shows.
        Insert(ui->cboTables->currentText() + "->" + item->text());
    });
    connect(ui->lstFunctions, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The cursor offset stored by ShowFunctions in Qt::UserRole.
        Insert(item->text(), item->data(Qt::UserRole).toInt());
    });
    connect(ui->cmdCheck, &QPushButton::clicked, this, [this] { Check(); });
    // OK goes through the accept override, so an invalid expression keeps the dialog open.
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Not beyond the screen (without its frame), not below what the layout needs.
    const QRect area = screen()->availableGeometry();
    // On an available area of 800x500, the bound is 784x460 and the size becomes 560x460. It is
    // then raised to minimumSizeHint if the layout needs more.
    resize(QSize(560, 480).boundedTo(area.size() - QSize(16, 40)).expandedTo(minimumSizeHint()));
}

ExpressionEditorDialog::~ExpressionEditorDialog() = default;

void ExpressionEditorDialog::ShowFields() {
    // Cleared first, so a failing table leaves the list empty with the error text in lblStatus.
    ui->lstFields->clear();
    try {
        host::Fields& fields =
            mDb.GetTables().Item(ui->cboTables->currentText().toStdString())->GetFields();
        for (int i = 0; i < fields.Count(); ++i)
            ui->lstFields->addItem(QString::fromStdString(fields.Item(i).Name()));
    } catch (const std::exception& e) {
        ui->lblStatus->setText(QString::fromStdString(e.what()));
    }
}

void ExpressionEditorDialog::ShowFunctions() {
    host::Parser& parser = mDb.GetParser();
    for (const auto& f : kFunctions) {
        try {
            // Only whether compiling throws matters; the request made is discarded.
            parser.CreateRequest(f.sample);
        } catch (const std::exception&) {
            continue;  // not a function of this host
        }
        auto* item = new QListWidgetItem(QString::fromUtf8(f.text), ui->lstFunctions);
        item->setToolTip(QString::fromUtf8(f.description));
        item->setData(Qt::UserRole, f.back);
    }
}

void ExpressionEditorDialog::SetExpression(const std::string& expression) {
    ui->txtExpression->setPlainText(QString::fromStdString(expression));
    // The cursor is placed at the end, so inserted items are appended to an existing expression.
    ui->txtExpression->moveCursor(QTextCursor::End);
}

std::string ExpressionEditorDialog::Expression() const {
    return ui->txtExpression->toPlainText().toStdString();
}

void ExpressionEditorDialog::Insert(const QString& text, int back) {
    QTextCursor c = ui->txtExpression->textCursor();
    c.insertText(text);
    // Moves left by back characters from the end of what was inserted; 0 leaves the cursor after
    // it.
    c.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, back);
    ui->txtExpression->setTextCursor(c);
    ui->txtExpression->setFocus();
}

bool ExpressionEditorDialog::Check() {
    const std::string text = Expression();
    // Text of only white space counts as empty and valid, and is shown without colour.
    if (QString::fromStdString(text).trimmed().isEmpty()) {
        ui->lblStatus->setStyleSheet(QString());
        ui->lblStatus->setText(QStringLiteral("Kein Ausdruck."));
        return true;
    }
    try {
        // The request is discarded; a parse error shows up as the thrown exception, whose message
        // is shown in red.
        mDb.GetParser().CreateRequest(text);
    } catch (const std::exception& e) {
        ui->lblStatus->setStyleSheet(QStringLiteral("color: #b00000;"));
        ui->lblStatus->setText(QStringLiteral("Der Ausdruck ist fehlerhaft: ") +
                               QString::fromStdString(e.what()));
        return false;
    }
    ui->lblStatus->setStyleSheet(QStringLiteral("color: #006000;"));
    ui->lblStatus->setText(QStringLiteral("Der Ausdruck ist gültig."));
    return true;
}

void ExpressionEditorDialog::accept() {
    // On failure the dialog stays open with the error shown.
    if (Check()) QDialog::accept();
}

bool QtExpressionEditor::Edit(void* parentWindow, std::string& expression, host::Database& db,
                              const std::string& table, const std::string& caption) {
    // Widgets need a QApplication; a QCoreApplication alone is refused with InvalidArgument before
    // any widget is made.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw host::AutomationError(host::err::InvalidArgument, "ExpressionEditor",
                                    "Der Ausdruckseditor braucht eine grafische Oberfläche.");
    ExpressionEditorDialog dlg(db, table, QString::fromStdString(caption),
                               static_cast<QWidget*>(parentWindow));
    dlg.SetExpression(expression);
    // On cancel the caller's expression is left unchanged.
    if (dlg.exec() != QDialog::Accepted) return false;
    expression = dlg.Expression();
    return true;
}

}  // namespace hostdb::gui
