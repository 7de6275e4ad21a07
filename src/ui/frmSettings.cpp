/*
 * A dialog that edits one stored setting line per host table. Form_Load fills the table list,
 * leaving out the add-on's own tables, and sets the one-file checkbox. Selecting a table
 * (lstTables_Click) offers to save pending edits, clears the boxes and reads that table's line
 * into the sixteen expression boxes. SaveTableSetting checks the boxes and writes them back as one
 * joined line. Edits set mbChanged, which enables the apply button and triggers the save prompt.
 * Every handler runs through Guarded, so an error is shown and ends the handler instead of
 * propagating.
 */
#include "ui/frmSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <exception>

#include "common/CAddonError.h"
#include "common/Globals.h"
#include "common/modTools.h"
#include "debitlist/TableSetting.h"
#include "host/UserInteraction.h"
#include "ui_frmSettings.h"

namespace kmdta::ui {

using namespace kmdta::debitlist;

namespace {

// Tables whose first six characters equal this prefix belong to the add-on and are not listed.
constexpr const char* kOwnTablePrefix = "KMDTA_";

// The sixteen expression boxes: their place in the setting line, the "..." button that
// opens the host's expression editor on them and the editor's caption.
struct ExpressionBox {
    int position;
    // The box and button members are pointers to members of the generated UI class, resolved
    // against ui with ->* at run time.
    QLineEdit* Ui::frmSettings::*box;
    QToolButton* Ui::frmSettings::*button;
    const char* caption;
    // SaveTableSetting refuses to save while a required box is empty; only the description and
    // confirmation boxes are optional.
    bool required;
};

using U = Ui::frmSettings;
constexpr ExpressionBox kBoxes[] = {
    {posBetrag, &U::txtBetrag, &U::cmdBetrag, "Ausdruck für Betrag", true},
    {posErsteZeile, &U::txtErsteZeile, &U::cmdErsteZeile, "Ausdruck für Verwendungszweck (1.Zeile)",
     true},
    {posZweitZeile, &U::txtZweitZeile, &U::cmdZweitZeile, "Ausdruck für Verwendungszweck (2.Zeile)",
     true},
    {posZahler, &U::txtZahler, &U::cmdZahler, "Ausdruck für Zahlungspflichtiger/Kontoinhaber",
     true},
    {posIBAN, &U::txtIBAN, &U::cmdKontoNr, "Ausdruck für IBAN", true},
    {posBIC, &U::txtBIC, &U::cmdBLZ, "Ausdruck für BLZ", true},
    {posMandat, &U::txtMandat, &U::cmdMandat, "Ausdruck für Mandat", true},
    {posBeschreibung, &U::txtBeschreibung, &U::cmdBeschreibung,
     "Optionaler Ausdruck für Mandatsbeschreibung", false},
    {posArt, &U::txtArt, &U::cmdArt, "Ausdruck für Lastschriftart", true},
    {posTyp, &U::txtTyp, &U::cmdTyp, "Ausdruck für Typ", true},
    {posStatus, &U::txtStatus, &U::cmdStatus, "Ausdruck für Status", true},
    {posUnterschrift, &U::txtUnterschrift, &U::cmdUnterschrift, "Ausdruck für Unterschrift(datum)",
     true},
    {posStartdatum, &U::txtStartdatum, &U::cmdStartdatum, "Ausdruck für Startdatum", true},
    {posLetzteVerwendung, &U::txtLetzteVerwendung, &U::cmdLetzteVerwendung,
     "Ausdruck für LetzteVerwendung(datum)", true},
    {posAusfuehrungsdatum, &U::txtAusfuehrungsdatum, &U::cmdAusfuehrungsdatum,
     "Ausdruck für Ausführungsdatum", true},
    {posConfirmation, &U::txtConfirmation, &U::cmdConfirmation,
     "Ausdruck für 'Lastschrift erstellt'", false},
};

// Positions shown from an older, shorter setting: each group needs at least `fields`
// fields in the stored line. Positions 8 and 9 follow the first group when 8 is filled.
constexpr int kFirstGroup[] = {posBetrag, posErsteZeile, posZweitZeile, posZahler};
// These positions are read only from lines of at least 12 fields.
constexpr int kAccountGroup[] = {posIBAN, posBIC};
// These positions are read only from lines of at least 13 fields, each checked against the line's
// length in turn.
constexpr int kMandateGroup[] = {posMandat,     posBeschreibung,     posArt,
                                 posTyp,        posStatus,           posUnterschrift,
                                 posStartdatum, posLetzteVerwendung, posAusfuehrungsdatum};

// Runs one handler; an error is shown under the handler's name and the handler ends.
template <class F>
bool Guarded(const char* procedure, F&& body) {
    // Returns true only when the body completes. After a caught error it returns false, and
    // without gErr the error goes unreported; other exception types propagate.
    try {
        body();
        return true;
    } catch (const host::AutomationError& e) {
        if (gErr) gErr->ShowErrText(procedure, e);
    } catch (const std::exception& e) {
        if (gErr) gErr->ShowErrText(procedure, e);
    }
    return false;
}

// These helpers convert between std::string and QString through UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

frmSettings::frmSettings(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmSettings>()) {
    ui->setupUi(this);
    // The note for "Rechnungen" keeps its room while hidden, so the frames do not jump.
    for (QLabel* l : {ui->lblRg1, ui->lblRg2}) {
        // Without retaining its size, hiding a note would let the layout close its gap.
        QSizePolicy p = l->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        l->setSizePolicy(p);
        l->hide();
    }
    AlignColumns();

    for (const auto& e : kBoxes) {
        QLineEdit* box = ui.get()->*e.box;
        const char* caption = e.caption;
        // Every text change, including setText while a table loads, marks the dialog as changed.
        connect(box, &QLineEdit::textChanged, this, [this] { SetChanged(true); });
        // The box and caption are captured by value, so each button keeps its own box after the
        // loop.
        connect(ui.get()->*e.button, &QToolButton::clicked, this,
                [this, box, caption] { EditExpression(box, caption); });
    }
    connect(ui->cboConfirmationField, &QComboBox::editTextChanged, this,
            [this] { SetChanged(true); });
    // Any row change, including the first row chosen in Form_Load, loads that table.
    connect(ui->lstTables, &QListWidget::currentRowChanged, this, [this] { lstTables_Click(); });
    // This signal also fires when GetCheckboxValue sets the state; mbLoading makes the handler
    // ignore that.
    connect(ui->chkOneFile, &QCheckBox::stateChanged, this, [this] { chkOneFile_Click(); });
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui->cmdAccept, &QPushButton::clicked, this, [this] { cmdAccept_Click(); });
    // Cancel discards unsaved edits without a prompt.
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
}

frmSettings::~frmSettings() = default;

// The caption columns of the frames on one side line up with each other.
void frmSettings::AlignColumns() {
    // The grids of each side share one minimum width for column 0, the widest single-column widget
    // there, so captions line up across frames.
    const std::vector<std::vector<QGridLayout*>> sides = {
        {ui->layDaten, ui->layKonto, ui->layAusfuehrung}, {ui->layMandat, ui->layConfirmation}};
    for (const auto& grids : sides) {
        int width = 0;
        for (QGridLayout* g : grids)
            for (int i = 0; i < g->count(); ++i) {
                int row, col, rowSpan, colSpan;
                g->getItemPosition(i, &row, &col, &rowSpan, &colSpan);
                if (col == 0 && colSpan == 1 && g->itemAt(i)->widget())
                    width = std::max(width, g->itemAt(i)->widget()->sizeHint().width());
            }
        for (QGridLayout* g : grids) {
            g->setColumnMinimumWidth(0, width);
            g->setColumnStretch(1, 1);
        }
    }
    // The expression boxes keep a usable width whatever the caption column takes.
    for (const auto& e : kBoxes) (ui.get()->*e.box)->setMinimumWidth(140);
}

// Looks up the box by position. Every position in the three reading groups has a box, so the
// dereferences in ReadDataSettings find one.
QLineEdit* frmSettings::Box(int position) const {
    for (const auto& e : kBoxes)
        if (e.position == position) return ui.get()->*e.box;
    return nullptr;
}

void frmSettings::SetChanged(bool changed) {
    mbChanged = changed;
    // Apply is enabled only while edits are pending.
    ui->cmdAccept->setEnabled(changed);
}

void frmSettings::Form_Load() {
    Guarded("frmSetting.Form_Load", [&] {
        ui->lblVersion->setText(Q(gVersion));
        setWindowTitle(Q(gAddonName + "  konfigurieren"));

        host::Tables& tables = gDB->GetTables();
        const int count = tables.Count();
        for (int i = 0; i < count; ++i) {
            host::TablePtr t = tables.Item(i);
            const std::string name = t->Name();
            if (name.compare(0, 6, kOwnTablePrefix) == 0) continue;
            // msTables runs parallel to the list rows, because the list shows display texts;
            // lstTables_Click maps a row back to the table name through it.
            msTables.push_back(name);
            ui->lstTables->addItem(Q(t->DisplayText(0)));
        }
        // Selecting the first row loads that table through lstTables_Click.
        if (ui->lstTables->count() > 0) ui->lstTables->setCurrentRow(0);

        mbLoading = true;
        GetCheckboxValue();
        mbLoading = false;

        ui->Frame1->setVisible(true);
        SetChanged(false);
    });
}

void frmSettings::GetCheckboxValue() {
    Guarded("frmSetting.GetCheckboxValue", [&] {
        // The box is checked only when the converted value is 1.
        const int value = modTools::GetCheckboxValue(
            host::Variant(modTools::ReadDatabaseSetting("KMDTA_OnlyOneFile", "")));
        ui->chkOneFile->setCheckState(value == 1 ? Qt::Checked : Qt::Unchecked);
    });
}

void frmSettings::chkOneFile_Click() {
    if (mbLoading) return;
    Guarded("frmSetting.chkOneFile_Click", [&] {
        // The box is disabled while the setting is written and the message is up, so the state
        // cannot change again meanwhile.
        ui->chkOneFile->setEnabled(false);
        const bool checked = ui->chkOneFile->checkState() == Qt::Checked;
        modTools::WriteDatabaseSetting("KMDTA_OnlyOneFile", checked ? "True" : "False");
        host::UI().MsgBox(
            std::string(checked ? "Alle 'Sammler' werden in einer Austauschdatei "
                                  "zusammengefaßt."
                                : "Pro 'Sammler' wird eine Austauschdatei erstellt.") +
                "\r\nDie Änderung wurde gespeichert!",
            host::mb::OKOnly, gAddonName);
        ui->chkOneFile->setEnabled(true);
    });
    // After an error the box must not stay disabled.
    ui->chkOneFile->setEnabled(true);
}

void frmSettings::lstTables_Click() {
    Guarded("frmSetting.lstTables_Click", [&] {
        ui->lblRg1->hide();
        ui->lblRg2->hide();
        const int row = ui->lstTables->currentRow();
        // When there is no selection, the handler ends with the notes hidden and the boxes
        // untouched.
        if (ui->lstTables->count() == 0 || row < 0) return;

        // The prompt appears only when a table is loaded and edits are pending. Answering No
        // discards the edits; a failed save ends the handler, so the boxes keep the previous
        // table's entries.
        if (!ui->txtTableName->text().isEmpty() && mbChanged) {
            const std::string previous =
                mtblSelected ? mtblSelected->Name() : S(ui->txtTableName->text());
            const int answer = host::UI().MsgBox(
                "Die Tabelleneinstellungen für die Tabelle " + previous +
                    " wurden geändert! \rSollen die Einstellungen gespeichert werden?",
                host::mb::Question | host::mb::YesNo, gAddonName);
            if (answer == host::answer::Yes && !SaveTableSetting()) return;
        }

        ClearBoxes();
        // The table is fetched by name from msTables; a row beyond it makes at() throw, which
        // Guarded shows.
        mtblSelected = gDB->GetTables().Item(msTables.at(static_cast<size_t>(row)));

        ui->cboConfirmationField->clear();
        host::Fields& fields = mtblSelected->GetFields();
        const int count = fields.Count();
        for (int i = 0; i < count; ++i) ui->cboConfirmationField->addItem(Q(fields.Item(i).Name()));
        // No field is selected and the text is empty, so a table without a stored confirmation
        // field shows none.
        ui->cboConfirmationField->setCurrentIndex(-1);
        ui->cboConfirmationField->setEditText(QString());

        const std::string name = mtblSelected->Name();
        ui->txtTableName->setText(Q(name));
        // Only a table that has the property is read; otherwise the boxes stay empty.
        if (modTools::TableSettingExists(*mtblSelected, kSettingProperty)) {
            ReadDataSettings();
            ui->cmdDelete->setToolTip(
                Q("Lastschriften-Einstellungen für Tabelle '" + name + "' löschen"));
        } else {
            ui->cmdDelete->setToolTip(QStringLiteral("Nicht gespeicherte Eingaben löschen"));
        }
        // The stored line may have replaced the table name box, and the notes follow that text.
        if (ui->txtTableName->text() == QStringLiteral("Rechnungen")) {
            ui->lblRg1->show();
            ui->lblRg2->show();
        }
        // Loading filled the boxes through setText, which marked the dialog as changed; this
        // resets it.
        SetChanged(false);
    });
}

void frmSettings::ReadDataSettings() {
    Guarded("frmSetting.ReadDataSettings", [&] {
        const std::vector<std::string> f =
            SplitTableSetting(modTools::ReadTableSetting(*mtblSelected, kSettingProperty, ""));
        const size_t n = f.size();
        // A line shorter than 10 fields shows nothing and leaves the boxes cleared.
        if (n < 10) return;
        ui->txtTableName->setText(Q(f[posTable]));
        for (int pos : kFirstGroup) Box(pos)->setText(Q(f[pos]));
        // The confirmation expression is shown only when a confirmation field is stored.
        if (!f[posConfirmationField].empty()) {
            ui->cboConfirmationField->setEditText(Q(f[posConfirmationField]));
            ui->txtConfirmation->setText(Q(f[posConfirmation]));
        }
        if (n < 12) return;
        for (int pos : kAccountGroup) Box(pos)->setText(Q(f[pos]));
        if (n < 13) return;
        // From here on all 21 fields belong to the layout; a shorter line stops at the
        // first missing field and is reported.
        for (int pos : kMandateGroup) {
            // Error 9 ends the loop through Guarded; boxes filled before it keep their text.
            if (static_cast<size_t>(pos) >= n)
                throw host::AutomationError(9, "frmSetting.ReadDataSettings",
                                            "Index außerhalb des gültigen Bereichs");
            Box(pos)->setText(Q(f[static_cast<size_t>(pos)]));
        }
    });
}

void frmSettings::ClearBoxes() {
    ui->txtTableName->clear();
    for (const auto& e : kBoxes) (ui.get()->*e.box)->clear();
}

bool frmSettings::SaveTableSetting() {
    bool saved = false;
    Guarded("frmSetting.SaveTableSetting", [&] {
        // Without a table name nothing is written and the result stays false.
        if (ui->txtTableName->text().isEmpty()) return;
        for (const auto& e : kBoxes) {
            // The first empty required box produces one message and stops the save.
            if (e.required && (ui.get()->*e.box)->text().isEmpty()) {
                host::UI().MsgBox(
                    "Die Angaben sind nicht vollständig\r\nFüllen Sie alle Felder aus!",
                    host::mb::Exclamation, gAddonName);
                return;
            }
        }
        const QString field = ui->cboConfirmationField->currentText();
        // A confirmation expression needs a field, while a field without an expression is
        // accepted.
        if (!ui->txtConfirmation->text().isEmpty() && field.isEmpty()) {
            host::UI().MsgBox(
                "Für die Bestätigung 'Lastschrift erstellt' müssen Sie ein Feld bestimmen!",
                host::mb::Exclamation, gAddonName);
            return;
        }

        // The line starts with kSettingFields empty strings. The account, bank code and bank name
        // positions always get fixed constants, and each box then fills its own position.
        std::vector<std::string> line(kSettingFields);
        line[posTable] = S(ui->txtTableName->text());
        line[posKontonummer] = kAdressenKontonummer;
        line[posBLZ] = kAdressenBLZ;
        line[posBankname] = kAdressenBankname;
        line[posConfirmationField] = S(field);
        for (const auto& e : kBoxes)
            line[static_cast<size_t>(e.position)] = S((ui.get()->*e.box)->text());
        modTools::WriteTableSetting(*mtblSelected, kSettingProperty, JoinTableSetting(line));

        ui->cmdDelete->setEnabled(true);
        SetChanged(false);
        // The result is set only after the write returns, so a throwing write yields false.
        saved = true;
    });
    return saved;
}

void frmSettings::cmdOK_Click() {
    // A failed save keeps the dialog open with the entries intact.
    if (mbChanged && !SaveTableSetting()) return;
    accept();
}

void frmSettings::cmdAccept_Click() {
    // Apply ignores the result; the dialog stays open either way.
    if (mbChanged) SaveTableSetting();
}

void frmSettings::cmdDelete_Click() {
    Guarded("frmSetting.cmdDelete_Click", [&] {
        if (ui->txtTableName->text().isEmpty() || !mtblSelected) return;
        if (modTools::TableSettingExists(*mtblSelected, kSettingProperty)) {
            const int answer = host::UI().MsgBox(
                "Möchten Sie wirklich die 'DTA-Einstellungen' für die Tabelle " +
                    S(ui->txtTableName->text()) + " löschen?",
                host::mb::Exclamation | host::mb::YesNo | host::mb::DefaultButton2,
                "Einstellung löschen?");
            // Anything but Yes keeps the stored setting.
            if (answer != host::answer::Yes) return;
            mtblSelected->GetProperties().Item(kSettingProperty).Delete();
            // After deletion the table is reloaded, so the boxes show its now-empty state.
            host::UI().DoEvents();
            lstTables_Click();
        } else {
            // For a table without a stored line, clearing the flag first keeps the reload from
            // offering to save, so the reload discards the typed entries.
            SetChanged(false);
            lstTables_Click();
        }
    });
}

void frmSettings::EditExpression(QLineEdit* box, const char* caption) {
    // The editor opens only for a loaded table.
    if (ui->txtTableName->text().isEmpty() || !mtblSelected) return;
    std::string expression = S(box->text());
    // A missing or failing editor leaves the box as it was, without a message.
    try {
        std::unique_ptr<host::ExpressionEditor> editor = gApp->CreateExpressionEditor();
        if (!editor) return;
        editor->Edit(this, expression, *gDB, mtblSelected->Name(), caption);
    } catch (...) {
        return;
    }
    // The box takes the expression as it stands after Edit returns, which also marks the dialog as
    // changed.
    box->setText(Q(expression));
}

}  // namespace kmdta::ui
