/*
 * Builds the dialog that chooses what the collection step takes in. The constructor offers only
 * tables that have a table setting and proposes the earliest due date. Choosing a table
 * (TableChanged) reads its expressions and adds one field box for each table they read besides the
 * source, preset by GuessLinkField. ReadChoice reads the expressions again into expressions_ and
 * refuses while a linked table has no field. Preview and the OK button both go through ReadChoice,
 * and Options() gathers the filter, kind, optional date and links from the widgets.
 */
#include "CollectDialog.h"

#include <QDate>

#include "CollectSetting.h"
#include "host/AutomationError.h"
#include "host/BusinessDays.h"
#include "ui/ScreenFit.h"
#include "ui_CollectDialog.h"

namespace hostapp {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The field of the source table that most likely holds the object id of a record of
// `linked`: a name with "Oid" that starts like the linked table ("AdresseOid" for
// "Adressen"), else the first name with "Oid", else none (-1).
int GuessLinkField(const QStringList& fields, const QString& linked) {
    // Example: for the fields {"Id", "MitgliedOid", "AdresseOid"} and "Adressen", "MitgliedOid" is
    // kept in `any` (index 1), and "AdresseOid" matches on "Adre", so the result is 2.
    int any = -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (!fields[i].contains(QStringLiteral("oid"), Qt::CaseInsensitive)) continue;
        if (fields[i].left(4).compare(linked.left(4), Qt::CaseInsensitive) == 0) return i;
        if (any < 0) any = i;
    }
    // A -1 leaves the box without a selection; Options() then skips that link, so ReadChoice
    // reports the table as unlinked until the user picks a field.
    return any;
}

}  // namespace

CollectDialog::CollectDialog(host::Database& db, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CollectDialog>()), db_(db) {
    ui_->setupUi(this);
    auto& tables = db_.GetTables();
    for (int i = 0; i < tables.Count(); ++i) {
        const std::string name = tables.Item(i)->Name();
        // With no table offered, the combo box stays empty and TableChanged shows how to create a
        // setting.
        if (HasTableSetting(db_, name)) ui_->cboTabelle->addItem(Q(name));
    }
    // The first day banks accept for a debit handed in today, never today itself.
    const host::Date proposed =
        host::calendar::EarliestDueDate(host::Date::Today(), /*bDirectDebit=*/true);
    const auto parts = proposed.Split();
    ui_->datAusfuehrung->setDate(QDate(parts.year, parts.month, parts.day));
    // The date is used only while the box is checked, because Options() reads it only then.
    connect(ui_->chkDatum, &QCheckBox::toggled, ui_->datAusfuehrung, &QWidget::setEnabled);
    connect(ui_->cboTabelle, &QComboBox::currentIndexChanged, this, [this] { TableChanged(); });
    connect(ui_->cmdVorschau, &QPushButton::clicked, this, [this] { Preview(); });
    connect(ui_->cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog closes only when ReadChoice succeeds; otherwise the reason replaces the preview
    // text and the dialog stays open.
    connect(ui_->cmdOK, &QPushButton::clicked, this, [this] {
        QString problem;
        if (ReadChoice(problem)) {
            accept();
        } else {
            ui_->lblVorschau->setText(problem);
        }
    });
    // The items were added before the signal was connected, so the rows for the first table are
    // built by this explicit call.
    TableChanged();
    kmdta::ui::LimitToScreen(this);
}

CollectDialog::~CollectDialog() = default;

QComboBox* CollectDialog::TableBox() const { return ui_->cboTabelle; }
QComboBox* CollectDialog::InstrumentBox() const { return ui_->cboArt; }
void CollectDialog::SetFilter(const QString& filter) { ui_->txtFilter->setText(filter); }

hostdb::collect::Options CollectDialog::Options() const {
    hostdb::collect::Options o;
    o.filter = ui_->txtFilter->text().trimmed().toStdString();
    // Index 1 means transfers; any other index, including -1, means debits.
    o.transfers = ui_->cboArt->currentIndex() == 1;
    if (ui_->chkDatum->isChecked()) {
        const QDate d = ui_->datAusfuehrung->date();
        o.date = host::Date::FromParts(d.year(), d.month(), d.day());
    }
    for (const auto& link : links_)
        if (link.field->currentIndex() >= 0)
            o.links.push_back({link.table.toStdString(), link.field->currentText().toStdString()});
    return o;
}

void CollectDialog::TableChanged() {
    // removeRow deletes the row's label and box, so the pointers held in links_ are dropped right
    // after.
    for (auto& link : links_) ui_->layoutLinks->removeRow(link.field);
    links_.clear();
    ui_->lblVorschau->clear();
    const QString table = ui_->cboTabelle->currentText();
    if (table.isEmpty()) {
        ui_->lblVorschau->setText(
            QStringLiteral("Keine Tabelle hat eine Tabelleneinstellung. Legen Sie sie im "
                           "Einstellungsdialog an."));
        ui_->grpLinks->setVisible(false);
        return;
    }
    hostdb::collect::Expressions e;
    try {
        if (auto problem = ReadCollectExpressions(db_, table.toStdString(), e); !problem.empty()) {
            ui_->lblVorschau->setText(Q(problem));
            return;
        }
        QStringList fields;
        auto& f = db_.GetTables().Item(table.toStdString())->GetFields();
        for (int i = 0; i < f.Count(); ++i) fields << Q(f.Item(i).Name());
        // No link is chosen yet, so a row is built for each table that UnlinkedTables reports with
        // empty options.
        hostdb::collect::Options none;
        for (const auto& linked : hostdb::collect::UnlinkedTables(e, none)) {
            auto* box = new QComboBox(ui_->grpLinks);
            box->addItems(fields);
            box->setCurrentIndex(GuessLinkField(fields, Q(linked)));
            ui_->layoutLinks->addRow(Q(linked) + QStringLiteral(":"), box);
            links_.push_back({Q(linked), box});
        }
    } catch (const host::AutomationError& err) {
        ui_->lblVorschau->setText(Q(err.description()));
    }
    ui_->grpLinks->setVisible(!links_.empty());
}

bool CollectDialog::ReadChoice(QString& problem) {
    const std::string table = ui_->cboTabelle->currentText().toStdString();
    if (table.empty()) {
        problem = QStringLiteral("Wählen Sie eine Quelltabelle.");
        return false;
    }
    try {
        // This fills expressions_, which Expressions() returns after accept and which Preview
        // reads.
        if (auto p = ReadCollectExpressions(db_, table, expressions_); !p.empty()) {
            problem = Q(p);
            return false;
        }
        const auto unlinked = hostdb::collect::UnlinkedTables(expressions_, Options());
        // Only the first unlinked table is named; the user links them one at a time.
        if (!unlinked.empty()) {
            problem = QStringLiteral(
                          "Die Ausdrücke lesen die Tabelle '%1'. Wählen Sie das Feld "
                          "von '%2', das die Objekt-ID ihres Datensatzes hält.")
                          .arg(Q(unlinked.front()), Q(table));
            return false;
        }
    } catch (const host::AutomationError& err) {
        problem = Q(err.description());
        return false;
    }
    return true;
}

bool CollectDialog::Preview() {
    QString problem;
    if (!ReadChoice(problem)) {
        ui_->lblVorschau->setText(problem);
        return false;
    }
    try {
        auto table = db_.GetTables().Item(expressions_.table);
        const auto options = Options();
        host::RequestPtr filter;
        // An empty filter leaves the request null, so every record of the table is counted.
        if (!options.filter.empty()) filter = db_.GetParser().CreateRequest(options.filter);
        const auto grid = table->GetValues({}, -1, 0, filter.get());
        ui_->lblVorschau->setText(
            QStringLiteral("%1 von %2 Datensätzen der Tabelle '%3' werden geprüft und, wenn "
                           "ihre Angaben vollständig sind, übernommen. Schon übernommene "
                           "Datensätze werden nicht noch einmal übernommen.")
                .arg(grid.Rows())
                .arg(table->RecordCount())
                .arg(Q(expressions_.table)));
        return true;
    } catch (const host::AutomationError& err) {
        ui_->lblVorschau->setText(QStringLiteral("Der Filter ist ungültig: ") +
                                  Q(err.description()));
        return false;
    }
}

}  // namespace hostapp
