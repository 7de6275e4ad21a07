/*
 * Lets a user either create a host table or add fields to an existing one, entering each field as
 * a row with a name cell, a type combo box and a default-value cell. In add-fields mode the chosen
 * table's existing fields are listed first as greyed rows. Whether the name cell is editable is
 * how the code tells new rows from existing ones: removal, re-listing and Fields all skip or drop
 * rows by that flag. Apply collects Fields and requires at least one named row. It then calls
 * hostdb::AddTable, or hostdb::AddField per field inside one transaction, shows any host error in
 * the problem label, and accepts the dialog only on success.
 */
#include "TableDialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "host/AutomationError.h"
#include "ui/ScreenFit.h"
#include "ui_TableDialog.h"

namespace hostapp {
namespace {

// Indexes of the field table's three columns, used for header sizing, for placing the cells and
// for the type combo box.
enum Column { colName, colType, colDefault };

// The host's field types with the words a person reads.
struct TypeName {
    const char* type;
    const char* shown;
};
constexpr TypeName kTypes[] = {
    {"text", "Text"},  {"number", "Zahl"},     {"currency", "Währung"},
    {"date", "Datum"}, {"boolean", "Ja/Nein"},
};

// Each item carries the host type as user data, which Fields reads back. The lookup lowercases the
// given type, so "Number" selects "Zahl", and a type not in kTypes falls back to the first entry,
// "Text".
QComboBox* MakeTypeBox(const QString& type, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const auto& t : kTypes)
        box->addItem(QString::fromUtf8(t.shown), QString::fromLatin1(t.type));
    const int i = box->findData(type.toLower());
    box->setCurrentIndex(i < 0 ? 0 : i);
    return box;
}

// Gives the display word for the greyed rows; the match is exact and case-sensitive, and an
// unknown type is shown unchanged, e.g. "memo" stays "memo".
QString ShownType(const std::string& type) {
    for (const auto& t : kTypes)
        if (type == t.type) return QString::fromUtf8(t.shown);
    return QString::fromStdString(type);
}

}  // namespace

// For a new table only the name and display inputs are shown and one empty row is added. For
// adding fields only the table box is shown; it is filled with the host's tables, and `table` is
// selected ignoring case (Qt::MatchFixedString). Its fields are listed, and they are listed again
// on every change of table.
TableDialog::TableDialog(host::Application& app, Mode mode, const QString& table, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TableDialog>()), app_(app), mode_(mode) {
    ui_->setupUi(this);
    auto* header = ui_->tblFields->horizontalHeader();
    header->setSectionResizeMode(colName, QHeaderView::Stretch);
    header->setSectionResizeMode(colType, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(colDefault, QHeaderView::Stretch);
    auto* ok = ui_->buttons->button(QDialogButtonBox::Ok);
    auto* cancel = ui_->buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("Abbrechen"));
    const bool newTable = mode_ == Mode::NewTable;
    ok->setText(newTable ? QStringLiteral("Tabelle an&legen") : QStringLiteral("Felder an&legen"));
    setWindowTitle(newTable ? QStringLiteral("Neue Tabelle") : QStringLiteral("Felder hinzufügen"));
    ui_->lblName->setVisible(newTable);
    ui_->txtName->setVisible(newTable);
    ui_->lblDisplay->setVisible(newTable);
    ui_->txtDisplay->setVisible(newTable);
    ui_->lblTable->setVisible(!newTable);
    ui_->cboTable->setVisible(!newTable);
    if (newTable) {
        AddFieldRow();
    } else {
        auto& tables = app_.GetDatabase().GetTables();
        for (int i = 0; i < tables.Count(); ++i)
            ui_->cboTable->addItem(QString::fromStdString(tables.Item(i)->Name()));
        const int at = ui_->cboTable->findText(table, Qt::MatchFixedString);
        // If `table` is not found, the box keeps whatever entry it already shows.
        if (at >= 0) ui_->cboTable->setCurrentIndex(at);
        ShowExistingFields();
        connect(ui_->cboTable, &QComboBox::currentIndexChanged, this,
                [this] { ShowExistingFields(); });
    }
    // The added row's name cell is made current and opened for editing at once, so typing can
    // start without a click.
    connect(ui_->btnAddRow, &QPushButton::clicked, this, [this] {
        AddFieldRow();
        ui_->tblFields->setFocus();
        ui_->tblFields->setCurrentCell(ui_->tblFields->rowCount() - 1, colName);
        ui_->tblFields->editItem(ui_->tblFields->currentItem());
    });
    connect(ui_->btnRemoveRow, &QPushButton::clicked, this, [this] { RemoveFieldRow(); });
    connect(ui_->buttons, &QDialogButtonBox::accepted, this, [this] { Apply(); });
    connect(ui_->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    kmdta::ui::LimitToScreen(this);
}

TableDialog::~TableDialog() = default;

QLineEdit* TableDialog::NameEdit() const { return ui_->txtName; }
QLineEdit* TableDialog::DisplayEdit() const { return ui_->txtDisplay; }
QComboBox* TableDialog::TableBox() const { return ui_->cboTable; }
QTableWidget* TableDialog::FieldTable() const { return ui_->tblFields; }
QString TableDialog::Problem() const { return ui_->lblProblem->text(); }

// The type sits in a combo box cell widget rather than in an item, so Fields has to read it
// through cellWidget.
void TableDialog::AddFieldRow(const QString& name, const QString& type,
                              const QString& defaultValue) {
    auto* t = ui_->tblFields;
    const int row = t->rowCount();
    t->insertRow(row);
    t->setItem(row, colName, new QTableWidgetItem(name));
    t->setCellWidget(row, colType, MakeTypeBox(type, t));
    t->setItem(row, colDefault, new QTableWidgetItem(defaultValue));
}

// The fields the table has stand above the new ones, greyed and not editable.
void TableDialog::ShowExistingFields() {
    auto* t = ui_->tblFields;
    // Walks backwards so that removing a row does not shift rows still to be checked; only the
    // previous table's greyed rows go, and rows the user entered stay.
    for (int row = t->rowCount() - 1; row >= 0; --row)
        if (!(t->item(row, colName)->flags() & Qt::ItemIsEditable)) t->removeRow(row);
    const QString table = ui_->cboTable->currentText();
    if (table.isEmpty()) return;
    std::vector<std::string> types, defaults;
    // All three host reads share one try block: if any fails, the reason is shown and no existing
    // rows are listed for this table.
    host::TablePtr tp;
    try {
        tp = app_.GetDatabase().GetTables().Item(table.toStdString());
        types = hostdb::FieldTypes(app_, table.toStdString());
        defaults = hostdb::FieldDefaults(app_, table.toStdString());
    } catch (const host::AutomationError& e) {
        ui_->lblProblem->setText(QString::fromStdString(e.description()));
        return;
    }
    auto& fields = tp->GetFields();
    for (int i = 0; i < fields.Count(); ++i) {
        // Inserting at index i puts the existing fields above any rows already entered. The types
        // and defaults are read with at() in the same order as the fields, so a shorter list
        // throws std::out_of_range.
        t->insertRow(i);
        const QString cells[] = {QString::fromStdString(fields.Item(i).Name()),
                                 ShownType(types.at(static_cast<size_t>(i))),
                                 QString::fromStdString(defaults.at(static_cast<size_t>(i)))};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Only ItemIsEnabled is set, so the item is neither editable nor selectable; the
            // missing editable flag is what marks the row as existing.
            item->setFlags(Qt::ItemIsEnabled);
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            item->setToolTip(QStringLiteral("Dieses Feld hat die Tabelle schon."));
            t->setItem(i, c, item);
        }
    }
    // When every row is an existing field, one empty row is appended for input; e.g. a table with
    // 4 fields and no entered rows ends with 5 rows.
    if (t->rowCount() == fields.Count()) AddFieldRow();
}

void TableDialog::RemoveFieldRow() {
    auto* t = ui_->tblFields;
    const int row = t->currentRow();
    // Nothing happens without a current row, and a greyed existing-field row is never removed.
    if (row < 0 || !(t->item(row, colName)->flags() & Qt::ItemIsEditable)) return;
    t->removeRow(row);
}

std::vector<hostdb::FieldSpec> TableDialog::Fields() const {
    std::vector<hostdb::FieldSpec> out;
    auto* t = ui_->tblFields;
    for (int row = 0; row < t->rowCount(); ++row) {
        const auto* name = t->item(row, colName);
        // Skips existing fields and rows whose trimmed name is empty; the name is stored trimmed,
        // while the default value is taken as typed.
        if (!name || !(name->flags() & Qt::ItemIsEditable)) continue;
        const QString text = name->text().trimmed();
        if (text.isEmpty()) continue;
        // The static_cast relies on AddFieldRow having put a QComboBox in this cell for every
        // editable row.
        const auto* type = static_cast<QComboBox*>(t->cellWidget(row, colType));
        const auto* def = t->item(row, colDefault);
        out.push_back({text.toStdString(), type->currentData().toString().toStdString(),
                       def ? def->text().toStdString() : std::string()});
    }
    return out;
}

bool TableDialog::Apply() {
    // A cell still being edited holds its text in the editor until it is committed.
    ui_->tblFields->setCurrentItem(nullptr);
    const auto fields = Fields();
    ui_->lblProblem->clear();
    // Nothing is sent to the host unless at least one new row has a name.
    if (fields.empty()) {
        ui_->lblProblem->setText(QStringLiteral("Bitte mindestens ein Feld mit Namen angeben."));
        return false;
    }
    auto& db = app_.GetDatabase();
    try {
        // A new table is made in a single hostdb::AddTable call with the trimmed name and display
        // text; with 3 fields the result reads "… mit 3 Feldern ist angelegt."
        if (mode_ == Mode::NewTable) {
            const QString name = ui_->txtName->text().trimmed();
            hostdb::AddTable(app_, name.toStdString(), fields,
                             ui_->txtDisplay->text().trimmed().toStdString());
            result_ = QStringLiteral("Die Tabelle '%1' mit %2 Feldern ist angelegt.")
                          .arg(name)
                          .arg(fields.size());
        } else {
            const std::string table = ui_->cboTable->currentText().toStdString();
            db.BeginTransaction();  // all fields or none
            // Any exception rolls the transaction back and is rethrown; only host::AutomationError
            // is caught below and shown, and other exceptions leave Apply.
            try {
                for (const auto& f : fields) hostdb::AddField(app_, table, f);
            } catch (...) {
                db.RollbackTransaction();
                throw;
            }
            db.CommitTransaction();
            result_ = QStringLiteral("%1 Feld(er) in '%2' angelegt.")
                          .arg(fields.size())
                          .arg(ui_->cboTable->currentText());
        }
    } catch (const host::AutomationError& e) {
        // On failure the dialog stays open with the reason, and result_ keeps its earlier value.
        ui_->lblProblem->setText(QString::fromStdString(e.description()));
        return false;
    }
    // The dialog is accepted only after the host has taken every change.
    accept();
    return true;
}

}  // namespace hostapp
