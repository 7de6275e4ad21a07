/*
 * Builds an edit dialog for one record of a table, a new one when oid is empty: one row per field,
 * with an editor chosen by the field's type and a hidden problem label. Every edit runs Check,
 * which asks ProblemOf for each row and enables Save only when no row has a problem. ProblemOf
 * tries the same conversion, ValueOf, that Save later uses, so a value that passes the check
 * converts the same way when written. Save writes all rows in one transaction and keeps the new
 * record's oid.
 */
#include "RecordForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "SourceWriteBack.h"
#include "common/BankIds.h"
#include "debitlist/TableSetting.h"
#include "host/AutomationError.h"
#include "hostdb/HostDb.h"
#include "hostdb/Names.h"
#include "ui/ScreenFit.h"

namespace hostapp {
namespace {

// An empty date: the date edit's lowest date, shown as a blank.
const QDate kNoDate(1900, 1, 1);

// The part is compared against the folded name, so it must be given in folded form, as the
// lowercase "iban" and "bic" below are.
bool Contains(const std::string& name, const char* part) {
    return hostdb::Fold(name).find(part) != std::string::npos;
}

// The fields the table setting takes the IBAN and the BIC from, when it names them plainly.
void SettingFields(host::Table& t, std::string& iban, std::string& bic) {
    namespace debitlist = kmdta::debitlist;
    // Tables without the setting property leave both outputs as the caller set them.
    if (!t.HasProperties() || !t.GetProperties().Exists(debitlist::kSettingProperty)) return;
    const auto s = debitlist::SplitTableSetting(
        t.GetProperties().Item(debitlist::kSettingProperty).Value().ToText());
    std::string linked;
    if (s.size() > debitlist::posIBAN) {
        iban = PlainFieldOf(s[debitlist::posIBAN], t.Name(), linked);
        // A non-empty linked result clears the field, so only a field named plainly in this table
        // is taken.
        if (!linked.empty()) iban.clear();
    }
    if (s.size() > debitlist::posBIC) {
        bic = PlainFieldOf(s[debitlist::posBIC], t.Name(), linked);
        if (!linked.empty()) bic.clear();
    }
}

}  // namespace

RecordForm::RecordForm(host::Application& app, const std::string& table, const std::string& oid,
                       QWidget* parent)
    : QDialog(parent), app_(app), table_(table), oid_(oid) {
    auto t = app_.GetDatabase().GetTables().Item(table_);
    // The name is taken back from the table so that later lookups and the title use its stored
    // spelling rather than the one passed in.
    table_ = t->Name();
    setWindowTitle(
        oid_.empty()
            ? QStringLiteral("Neuer Datensatz – %1").arg(QString::fromStdString(table_))
            : QStringLiteral("Datensatz bearbeiten – %1").arg(QString::fromStdString(table_)));
    std::vector<host::Variant> values;
    if (oid_.empty()) {
        values = t->DefaultRecord();
    } else {
        t->GotoOid(oid_);
        auto& f = t->GetFields();
        // Values are collected by field index; below, types and values are indexed by the same
        // position as the fields.
        for (int i = 0; i < f.Count(); ++i) values.push_back(f.Item(i).Value());
    }
    std::string ibanField, bicField;
    SettingFields(*t, ibanField, bicField);
    const auto types = hostdb::FieldTypes(app_, table_);
    const QLocale german(QLocale::German, QLocale::Germany);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto& fields = t->GetFields();
    for (int i = 0; i < fields.Count(); ++i) {
        Row row;
        row.name = fields.Item(i).Name();
        const std::string& type = types[static_cast<size_t>(i)];
        const host::Variant& v = values[static_cast<size_t>(i)];
        // Any type not listed here is edited as plain text.
        row.kind = type == "number"     ? Kind::Number
                   : type == "currency" ? Kind::Currency
                   : type == "date"     ? Kind::Date
                   : type == "boolean"  ? Kind::Boolean
                                        : Kind::Text;
        // A text field gets the IBAN check when its name contains "iban" or it is the setting's
        // IBAN field. The BIC check is tried only when the IBAN check did not apply.
        if (row.kind == Kind::Text &&
            (Contains(row.name, "iban") || hostdb::Fold(row.name) == hostdb::Fold(ibanField)))
            row.check = kmdta::bankids::IbanProblem;
        else if (row.kind == Kind::Text &&
                 (Contains(row.name, "bic") || hostdb::Fold(row.name) == hostdb::Fold(bicField)))
            row.check = kmdta::bankids::BicProblem;
        switch (row.kind) {
            case Kind::Date: {
                auto* edit = new QDateEdit(this);
                edit->setLocale(german);
                edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
                edit->setCalendarPopup(true);
                edit->setMinimumDate(kNoDate);
                // The special text shows whenever the date equals the minimum, so kNoDate appears
                // blank.
                edit->setSpecialValueText(QStringLiteral(" "));
                if (v.type() == host::Variant::Type::Date) {
                    const auto p = v.ToDate().Split();
                    edit->setDate(QDate(p.year, p.month, p.day));
                } else {
                    edit->setDate(kNoDate);
                }
                connect(edit, &QDateEdit::dateChanged, this, [this] { Check(); });
                row.editor = edit;
                break;
            }
            case Kind::Boolean: {
                auto* box = new QCheckBox(QStringLiteral("ja"), this);
                bool on = false;
                try {
                    // A value that is empty, null or cannot be read as a boolean leaves the box
                    // unchecked.
                    on = !v.IsEmpty() && !v.IsNull() && v.ToBool();
                } catch (const host::AutomationError&) {
                }
                box->setChecked(on);
                row.editor = box;
                break;
            }
            default: {
                auto* edit = new QLineEdit(this);
                std::string text;
                try {
                    text = v.ToText();
                } catch (const host::AutomationError&) {
                }
                // The starting value is set before textChanged is connected, so Check does not run
                // before save_ exists.
                edit->setText(QString::fromStdString(text));
                if (row.kind == Kind::Currency) {
                    edit->setAlignment(Qt::AlignRight);
                    edit->setPlaceholderText(QStringLiteral("0,00"));
                }
                connect(edit, &QLineEdit::textChanged, this, [this] { Check(); });
                row.editor = edit;
                break;
            }
        }
        row.editor->setObjectName(QString::fromStdString(row.name));
        row.problem = new QLabel(this);
        row.problem->setStyleSheet(QStringLiteral("color: #b00020"));
        row.problem->setWordWrap(true);
        row.problem->setVisible(false);
        auto* cell = new QVBoxLayout;
        cell->setContentsMargins(0, 0, 0, 0);
        cell->setSpacing(2);
        cell->addWidget(row.editor);
        cell->addWidget(row.problem);
        auto* label = new QLabel(QString::fromStdString(row.name) + QLatin1Char(':'), this);
        label->setBuddy(row.editor);
        form->addRow(label, cell);
        // Row holds only pointers to its widgets, so the copy in rows_ refers to the same editor
        // and label.
        rows_.push_back(row);
    }

    // Many fields scroll, so that the form fits a small screen.
    auto* inner = new QWidget;
    inner->setLayout(form);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    status_ = new QLabel(this);
    status_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    save_ = buttons->addButton(QStringLiteral("&Speichern"), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    Check();
    // Room for every field and one problem text; the rest scrolls.
    const int height = inner->sizeHint().height() + buttons->sizeHint().height() + 100;
    resize(640, std::min(height, 680));
    kmdta::ui::LimitToScreen(this);
}

QWidget* RecordForm::Editor(const QString& field) const {
    // The first row whose folded name matches wins; null when no field matches.
    for (const auto& r : rows_)
        if (hostdb::Fold(r.name) == hostdb::Fold(field.toStdString())) return r.editor;
    return nullptr;
}

QLabel* RecordForm::ProblemLabel(const QString& field) const {
    for (const auto& r : rows_)
        if (hostdb::Fold(r.name) == hostdb::Fold(field.toStdString())) return r.problem;
    return nullptr;
}

host::Variant RecordForm::ValueOf(const Row& row) const {
    switch (row.kind) {
        case Kind::Date: {
            // The casts rely on each kind having been given its editor type in the constructor.
            const QDate d = static_cast<QDateEdit*>(row.editor)->date();
            // The blank date stands for no value and is stored as an empty Variant.
            if (d == kNoDate) return host::Variant();
            return host::Variant(host::Date::FromParts(d.year(), d.month(), d.day()));
        }
        case Kind::Boolean:
            return host::Variant(static_cast<QCheckBox*>(row.editor)->isChecked());
        default: {
            std::string text = static_cast<QLineEdit*>(row.editor)->text().trimmed().toStdString();
            // Checked fields are run through Compact before conversion, so the stored text is the
            // compacted form.
            if (row.check) text = kmdta::bankids::Compact(text);
            // This conversion throws AutomationError on text that does not fit the field;
            // ProblemOf relies on that.
            return hostdb::ConvertForField(app_, table_, row.name, text);
        }
    }
}

std::string RecordForm::ProblemOf(const Row& row) const {
    if (row.kind == Kind::Date || row.kind == Kind::Boolean) return {};
    const std::string text = static_cast<QLineEdit*>(row.editor)->text().trimmed().toStdString();
    // An empty IBAN or BIC may be filled in later; a wrong one is never stored.
    if (row.check && !text.empty()) return row.check(text);
    try {
        ValueOf(row);
    } catch (const host::AutomationError&) {
        switch (row.kind) {
            case Kind::Currency:
                return "Bitte einen Betrag wie 60,00 eingeben.";
            case Kind::Number:
                return "Bitte eine Zahl eingeben.";
            default:
                return "Dieser Wert passt nicht in das Feld.";
        }
    }
    return {};
}

void RecordForm::Check() {
    bool ok = true;
    for (const auto& r : rows_) {
        const std::string problem = ProblemOf(r);
        r.problem->setText(QString::fromStdString(problem));
        r.problem->setVisible(!problem.empty());
        ok = ok && problem.empty();
    }
    // Save is enabled only when every row passed. CanSave reads this state rather than checking
    // again.
    save_->setEnabled(ok);
}

bool RecordForm::CanSave() const { return save_->isEnabled(); }

bool RecordForm::Save() {
    if (!CanSave()) return false;
    auto& db = app_.GetDatabase();
    try {
        auto t = db.GetTables().Item(table_);
        std::string inserted;
        db.BeginTransaction();
        try {
            // A new record is filled positionally from rows_, which is in field order. An existing
            // one is written field by field by name.
            if (oid_.empty()) {
                std::vector<host::Variant> values;
                for (const auto& r : rows_) values.push_back(ValueOf(r));
                t->SetRecord(values);
                t->Insert();
                inserted = t->Oid();
            } else {
                t->GotoOid(oid_);
                auto& f = t->GetFields();
                for (const auto& r : rows_) f.Item(r.name).SetValue(ValueOf(r));
                t->Write();
            }
        } catch (...) {
            db.RollbackTransaction();
            throw;
        }
        db.CommitTransaction();
        // The new oid is kept after commit, so a further Save on the same form updates this record
        // instead of inserting another.
        if (!inserted.empty()) oid_ = inserted;
        return true;
    } catch (const host::AutomationError& e) {
        status_->setText(QStringLiteral("Nicht gespeichert: ") +
                         QString::fromStdString(e.description()));
        return false;
    }
}

}  // namespace hostapp
