/*
 * Reads a CSV file, decodes it and parses it into rows_, whose first record is the header. It then
 * builds one mapping row per header column, offering the fields of the chosen table. Every change
 * of table or mapping reruns Check, which calls Run(false): the import goes into a transaction
 * that is then rolled back, and OK is enabled only when no row was refused. Import then calls
 * Run(true) to store the rows for real. rows_, checked_ and refused_ carry the state between these
 * steps.
 */
#include "ImportDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>

#include "host/AutomationError.h"
#include "host/DebitList.h"
#include "hostimport/ImportRows.h"
#include "hostimport/TextEncoding.h"
#include "ui/ScreenFit.h"
#include "ui_ImportDialog.h"

namespace hostapp {
namespace {

namespace db = hostimport;

// The backup and the archive are written by the runs alone.
constexpr const char* kRunTables[] = {host::debits::kBackup, host::debits::kArchive};

// Compared without letter case against both names in kRunTables; the constructor leaves a matching
// table out of the choice.
bool IsRunTable(const QString& name) {
    for (const char* t : kRunTables)
        if (name.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A column as the import looks it up in the mapping: blanks and tabs around it cut off,
// ASCII letters in lower case.
std::string MapKey(const std::string& column) {
    // A column of only blanks and tabs has no first non-blank and gives the empty key.
    const auto b = column.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    // Example: "  IBAN\t" keeps the span from 'I' to 'N' and becomes "IBAN", then "iban" below.
    std::string key = column.substr(b, column.find_last_not_of(" \t") - b + 1);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

}  // namespace

ImportDialog::ImportDialog(host::Application& app, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::ImportDialog>()), app_(app) {
    ui_->setupUi(this);
    auto& tables = app_.GetDatabase().GetTables();
    for (int i = 0; i < tables.Count(); ++i) {
        const QString name = Q(tables.Item(i)->Name());
        // The signals are connected only after this loop, so filling the table box does not yet
        // rebuild the mapping.
        if (!IsRunTable(name)) ui_->cboTabelle->addItem(name);
    }
    ui_->tblZuordnung->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui_->tblZuordnung->setColumnWidth(1, 240);
    connect(ui_->cboTabelle, &QComboBox::currentIndexChanged, this, [this] { TableChanged(); });
    connect(ui_->cmdDurchsuchen, &QPushButton::clicked, this, [this] { Browse(); });
    connect(ui_->cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->cmdOK, &QPushButton::clicked, this, [this] {
        if (Import()) accept();
    });
    // OK stays off until a check has found no refused row.
    ui_->cmdOK->setEnabled(false);
    ui_->txtPruefung->setPlainText(QStringLiteral("Wählen Sie eine Datei."));
    kmdta::ui::LimitToScreen(this);
}

ImportDialog::~ImportDialog() = default;

QComboBox* ImportDialog::TableBox() const { return ui_->cboTabelle; }
QTableWidget* ImportDialog::MappingTable() const { return ui_->tblZuordnung; }
QString ImportDialog::CheckText() const { return ui_->txtPruefung->toPlainText(); }
bool ImportDialog::CanImport() const { return ui_->cmdOK->isEnabled(); }

QComboBox* ImportDialog::FieldBox(int column) const {
    // Row `column` of the mapping, column 1; the result is null while the mapping has no such row,
    // for example before a file is loaded.
    return qobject_cast<QComboBox*>(ui_->tblZuordnung->cellWidget(column, 1));
}

void ImportDialog::Browse() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Datei importieren"), QString(),
        QStringLiteral("CSV-Dateien (*.csv *.CSV *.txt);;Alle Dateien (*)"));
    if (!path.isEmpty()) LoadFile(path);
}

bool ImportDialog::LoadFile(const QString& path) {
    // The path is kept and shown even when the file then fails to load.
    file_ = path;
    ui_->txtDatei->setText(path);
    rows_.clear();
    QFile in(path);
    QString problem;
    if (!in.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("Die Datei kann nicht gelesen werden: ") + in.errorString();
    } else {
        const QByteArray raw = in.readAll();
        // The encoding is detected from the bytes, and the separator is detected from the decoded
        // text.
        const std::string text = db::DecodeText(
            std::string_view(raw.constData(), static_cast<size_t>(raw.size())), db::Encoding::Auto);
        try {
            rows_ = db::ParseCsv(text, db::DetectSeparator(text));
            // An empty parse means not even a header row, which the mapping needs.
            if (rows_.empty()) problem = QStringLiteral("Die Datei hat keine Kopfzeile.");
        } catch (const std::exception& e) {
            problem = Q(e.what());
        }
    }
    if (!problem.isEmpty()) {
        rows_.clear();
        // The mapping is emptied and OK disabled first; the problem text is written afterwards so
        // that it is the one left standing.
        TableChanged();
        ui_->txtPruefung->setPlainText(problem + QStringLiteral("\nEs wird nichts importiert."));
        return false;
    }
    TableChanged();
    return true;
}

// Fills the mapping: every column of the file with the field of the same name (letter case
// ignored), or left out.
void ImportDialog::TableChanged() {
    auto* table = ui_->tblZuordnung;
    table->setRowCount(0);
    // With no rows or no table there is nothing to map; Check then only disables OK.
    if (rows_.empty() || ui_->cboTabelle->currentText().isEmpty()) {
        Check();
        return;
    }
    QStringList fields;
    try {
        auto t = app_.GetDatabase().GetTables().Item(ui_->cboTabelle->currentText().toStdString());
        auto& f = t->GetFields();
        for (int i = 0; i < f.Count(); ++i) fields << Q(f.Item(i).Name());
    } catch (const host::AutomationError& e) {
        ui_->txtPruefung->setPlainText(Q(e.description()));
        // The mapping stays empty and no check is run for a table whose fields cannot be read.
        return;
    }
    const auto& header = rows_.front().fields;
    // The header row sets the row count: one mapping row per file column, in file order.
    table->setRowCount(static_cast<int>(header.size()));
    for (size_t c = 0; c < header.size(); ++c) {
        const int row = static_cast<int>(c);
        const QString column = Q(header[c]).trimmed();
        auto* name = new QTableWidgetItem(column);
        name->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, 0, name);
        auto* box = new QComboBox(table);
        box->addItem(QStringLiteral("(nicht übernehmen)"), QString());
        for (const QString& field : fields) box->addItem(field, field);
        // Index 0 is the "leave out" entry, whose data is empty. A column named "iban" thus
        // preselects a field "IBAN".
        for (int i = 1; i < box->count(); ++i)
            if (box->itemText(i).compare(column, Qt::CaseInsensitive) == 0) box->setCurrentIndex(i);
        // Any change of the chosen field reruns the whole trial import.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Check(); });
        table->setCellWidget(row, 1, box);
        const QString sample =
            rows_.size() > 1 && c < rows_[1].fields.size() ? Q(rows_[1].fields[c]) : QString();
        auto* first = new QTableWidgetItem(sample);
        first->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, 2, first);
    }
    Check();
}

std::map<std::string, std::string> ImportDialog::ColumnMap() const {
    std::map<std::string, std::string> map;
    // Needs a non-empty rows_; callers reach this only after Check has found a data row.
    const auto& header = rows_.front().fields;
    for (size_t c = 0; c < header.size(); ++c) {
        const QComboBox* box = FieldBox(static_cast<int>(c));
        const std::string field = box ? box->currentData().toString().toStdString() : std::string();
        // Two columns with the same key share one map entry, and the later column's field replaces
        // the earlier one.
        map[MapKey(header[c])] = field;
    }
    return map;
}

bool ImportDialog::Run(bool keep) {
    refused_.clear();
    const auto map = ColumnMap();
    bool mapped = false;
    // At least one column must map to a field; an all-empty map stores nothing and is refused
    // here.
    for (const auto& [column, field] : map) mapped = mapped || !field.empty();
    if (!mapped) {
        ui_->txtPruefung->setPlainText(
            QStringLiteral("Keine Spalte ist einem Feld zugeordnet; es wird nichts importiert."));
        return false;
    }
    auto& database = app_.GetDatabase();
    db::ImportResult result;
    try {
        // The table is looked up before the transaction begins, so a failed lookup leaves no
        // transaction open.
        auto table = database.GetTables().Item(ui_->cboTabelle->currentText().toStdString());
        // The check runs the import inside a transaction of its own that is then undone.
        if (!keep) database.BeginTransaction();
        try {
            // With keep true there is no transaction here, and the rows go straight into the
            // table.
            result = db::ImportRows(app_, *table, rows_, map);
        } catch (...) {
            if (!keep) database.RollbackTransaction();
            throw;
        }
        if (!keep) database.RollbackTransaction();
    } catch (const db::ImportError& e) {
        ui_->txtPruefung->setPlainText(Q(e.what()));
        return false;
    } catch (const host::AutomationError& e) {
        ui_->txtPruefung->setPlainText(Q(e.description()) +
                                       QStringLiteral("\nEs wird nichts importiert."));
        return false;
    }
    refused_ = result.refused;
    // The header is not counted: 11 records give 10 rows.
    const long rows = static_cast<long>(rows_.size()) - 1;
    QString text;
    if (refused_.empty()) {
        text = (keep ? QStringLiteral("%1 Zeilen in die Tabelle %2 importiert.")
                     : QStringLiteral("Alle %1 Zeilen können in die Tabelle %2 übernommen werden."))
                   .arg(rows)
                   .arg(ui_->cboTabelle->currentText());
    } else {
        text = QStringLiteral(
                   "%1 von %2 Zeilen würden abgelehnt; so wird nichts importiert. "
                   "Korrigieren Sie die Zuordnung oder die Datei:\n")
                   .arg(refused_.size())
                   .arg(rows);
        for (const auto& line : refused_) text += QStringLiteral("\n") + Q(line);
    }
    ui_->txtPruefung->setPlainText(text);
    // Only a storing run sets the summary; trial runs leave it untouched.
    if (keep) result_ = text;
    return refused_.empty();
}

bool ImportDialog::Check() {
    // Run is called only when there is at least one data row after the header.
    checked_ = !rows_.empty() && rows_.size() > 1 && Run(false);
    if (!rows_.empty() && rows_.size() == 1)
        ui_->txtPruefung->setPlainText(QStringLiteral("Die Datei hat nur die Kopfzeile."));
    ui_->cmdOK->setEnabled(checked_);
    return checked_;
}

bool ImportDialog::Import() {
    // Nothing is stored unless the last check passed.
    if (!checked_) return false;
    const bool stored = Run(true);
    // OK is turned off after storing, whatever the outcome, so the same rows are not stored a
    // second time.
    ui_->cmdOK->setEnabled(false);
    return stored;
}

}  // namespace hostapp
