/*
 * Builds the form for one debit-list entry from a DebitEntry, checks its fields as they change and
 * turns the form back into an entry. One table of text fields ties each field name to an entry
 * member, a line edit, a problem label and a check, so filling, checking, lookup by name and
 * reading back all walk the same rows. Check runs on every edit and on every change of instrument,
 * and it enables the OK button only when no label shows a problem. CanSave and the OK click read
 * that state.
 */
#include "EntryDialog.h"

#include <QPushButton>
#include <algorithm>

#include "common/BankIds.h"
#include "host/AutomationError.h"
#include "host/BusinessDays.h"
#include "ui/ScreenFit.h"
#include "ui_EntryDialog.h"

namespace hostapp {
namespace {

using Form = Ui::EntryDialog;
using Check = std::string (*)(std::string_view value);

// Returns an empty text for a valid amount. A text ParseAmount refuses, including one with more
// than two decimals, gets the format hint; zero or a negative amount gets the second message.
std::string AmountProblem(std::string_view value) {
    std::int64_t cents = 0;
    if (!ParseAmount(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())), cents))
        return "Bitte einen Betrag wie 60,00 eingeben (höchstens zwei Nachkommastellen).";
    return cents > 0 ? std::string() : "Der Betrag muss größer als 0 sein.";
}

// The text fields: the name tests use, the entry's member, the line edit, the label that
// shows the problem, and the check (null: any text). `debitOnly` fields are for direct
// debits only.
struct TextField {
    const char* name;
    // Null for BETRAG, whose cents are filled in through AmountText and read back through
    // ParseAmount instead.
    std::string DebitEntry::*member;
    QLineEdit* Form::*edit;
    // Null for the purpose lines, so Check skips them and they never keep the OK button disabled.
    QLabel* Form::*problem;
    Check check;
    bool debitOnly;
};

const TextField kFields[] = {
    {"ZAHLER", &DebitEntry::payer, &Form::txtZahler, &Form::lblProblemZahler, RequiredProblem,
     false},
    {"IBAN", &DebitEntry::iban, &Form::txtIBAN, &Form::lblProblemIBAN, kmdta::bankids::IbanProblem,
     false},
    {"SWIFTBIC", &DebitEntry::bic, &Form::txtSWIFTBIC, &Form::lblProblemSWIFTBIC,
     kmdta::bankids::BicProblem, false},
    {"BETRAG", nullptr, &Form::txtBetrag, &Form::lblProblemBetrag, AmountProblem, false},
    {"ERSTZEILE", &DebitEntry::firstLine, &Form::txtErsteZeile, nullptr, nullptr, false},
    {"ZWEITZEILE", &DebitEntry::secondLine, &Form::txtZweitZeile, nullptr, nullptr, false},
    {"Mandat", &DebitEntry::mandate, &Form::txtMandat, &Form::lblProblemMandat, RequiredProblem,
     true},
};

QDate ToQDate(const host::Date& d) {
    const auto p = d.Split();
    return QDate(p.year, p.month, p.day);
}

// No date gives today, so the date edit always holds a valid date.
QDate ToQDate(const std::optional<host::Date>& d) {
    return d ? ToQDate(*d) : ToQDate(host::Date::Today());
}

// The first due date a debit entered today can keep (a transfer could be earlier): never
// today, never a day the banks are closed.
QDate ProposedDueDate() {
    const host::Date today = host::Date::Today();
    return ToQDate(host::calendar::PossibleDueDate(today, today, true));
}

host::Date FromQDate(const QDate& d) { return host::Date::FromParts(d.year(), d.month(), d.day()); }

// The sequence types of a direct debit as the combo box offers them, with the code the list
// stores.
struct SequenceChoice {
    const char* label;
    const char* code;
};
constexpr SequenceChoice kSequences[] = {
    {"Erstlastschrift (E)", "E"},
    {"Folgelastschrift (F)", "F"},
    {"Einmallastschrift (O)", "O"},
    {"Letzte Lastschrift (L)", "L"},
};

}  // namespace

// Any text that the host's Variant cannot turn into a currency throws AutomationError and yields
// false; `cents` is then left unchanged.
bool ParseAmount(const QString& text, std::int64_t& cents) {
    try {
        const host::Currency c = host::Variant(text.trimmed().toStdString()).ToCurrency();
        // scaled counts ten-thousandths: 60,50 € is 605000, giving 6050 cents, while 1,234 would
        // be 12340, which is not a multiple of 100 and is refused.
        if (c.scaled % 100 != 0) return false;
        cents = c.scaled / 100;
        return true;
    } catch (const host::AutomationError&) {
        return false;
    }
}

EntryDialog::EntryDialog(const DebitEntry& entry, const QString& refusal, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::EntryDialog>()), entry_(entry) {
    ui_->setupUi(this);
    setWindowTitle(entry.oid.empty() ? QStringLiteral("Neuer Eintrag der Lastschriftliste")
                                     : QStringLiteral("Eintrag der Lastschriftliste bearbeiten"));
    ui_->lblAblehnung->setText(refusal.isEmpty() ? QString()
                                                 : QStringLiteral("Abgelehnt: ") + refusal);
    ui_->lblAblehnung->setVisible(!refusal.isEmpty());
    ui_->cboArt->addItem(QStringLiteral("Lastschrift"), QStringLiteral("L"));
    ui_->cboArt->addItem(QStringLiteral("Überweisung"), QStringLiteral("G"));
    // Only the code "G" selects the credit transfer; any other value, the empty one included,
    // shows a direct debit.
    ui_->cboArt->setCurrentIndex(entry.instrument == "G" ? 1 : 0);
    for (const auto& [label, code] : kSequences)
        ui_->cboFolge->addItem(QString::fromUtf8(label), QString::fromUtf8(code));
    // An unknown code shows the first debit, as before.
    ui_->cboFolge->setCurrentIndex(
        std::max(0, ui_->cboFolge->findData(QString::fromStdString(entry.sequence).toUpper())));
    // Each text is set before its textChanged is connected, so filling the form runs no Check. An
    // amount of 0 or less starts as an empty field.
    for (const auto& f : kFields) {
        QLineEdit* edit = (*ui_).*f.edit;
        edit->setText(QString::fromStdString(f.member          ? entry.*f.member
                                             : entry.cents > 0 ? AmountText(entry.cents)
                                                               : std::string()));
        connect(edit, &QLineEdit::textChanged, this, [this] { Check(); });
    }
    ui_->datFaellig->setDate(entry.dueDate ? ToQDate(*entry.dueDate) : ProposedDueDate());
    ui_->datUnterschrift->setDate(ToQDate(entry.signedOn));
    connect(ui_->cboArt, &QComboBox::currentIndexChanged, this, [this] { Check(); });
    connect(ui_->cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->cmdOK, &QPushButton::clicked, this, [this] {
        if (CanSave()) accept();
    });
    // Runs once by hand to show the first problems and set the OK button, then sizes the dialog
    // with the problem labels already in place.
    Check();
    // The fields scroll only when the screen is too small for all of them.
    kmdta::ui::GrowToWish(this);
    kmdta::ui::LimitToScreen(this);
}

EntryDialog::~EntryDialog() = default;

bool EntryDialog::IsTransfer() const {
    return ui_->cboArt->currentData().toString() == QLatin1String("G");
}

void EntryDialog::Check() {
    // A transfer disables the mandate, sequence and signature widgets, but their values stay and
    // Entry still reads the mandate and the sequence.
    const bool transfer = IsTransfer();
    for (QWidget* w : {static_cast<QWidget*>(ui_->txtMandat), static_cast<QWidget*>(ui_->cboFolge),
                       static_cast<QWidget*>(ui_->datUnterschrift)})
        w->setEnabled(!transfer);
    bool ok = true;
    for (const auto& f : kFields) {
        if (!f.problem) continue;
        std::string problem;
        // Debit-only fields are not checked for a transfer, so their label is cleared and an empty
        // mandate does not block saving.
        if (f.check && !(f.debitOnly && transfer))
            problem = f.check(((*ui_).*f.edit)->text().toStdString());
        ((*ui_).*f.problem)->setText(QString::fromStdString(problem));
        ((*ui_).*f.problem)->setVisible(!problem.empty());
        ok = ok && problem.empty();
    }
    ui_->cmdOK->setEnabled(ok);
    if (isVisible()) kmdta::ui::GrowToWish(this);  // room for the problems shown
}

// True exactly when the last Check found no problem, since only Check sets the button's state.
bool EntryDialog::CanSave() const { return ui_->cmdOK->isEnabled(); }

DebitEntry EntryDialog::Entry() const {
    // Starts from a copy of the given entry, so oid, source, mandate table and every other value
    // the form has no field for are kept.
    DebitEntry e = entry_;
    for (const auto& f : kFields)
        if (f.member) e.*f.member = ((*ui_).*f.edit)->text().trimmed().toStdString();
    e.iban = kmdta::bankids::Compact(e.iban);
    e.bic = kmdta::bankids::Compact(e.bic);
    // Leaves e.cents at the given entry's value when the text is not an amount.
    ParseAmount(ui_->txtBetrag->text(), e.cents);
    e.instrument = ui_->cboArt->currentData().toString().toStdString();
    e.sequence = ui_->cboFolge->currentData().toString().toStdString();
    e.dueDate = FromQDate(ui_->datFaellig->date());
    if (e.instrument == "G")
        e.signedOn.reset();  // a credit transfer has no mandate
    else
        e.signedOn = FromQDate(ui_->datUnterschrift->date());
    return e;
}

// Matches the names in kFields case-sensitively; the purpose lines can be found too, although they
// have no check.
QLineEdit* EntryDialog::Field(const QString& name) const {
    for (const auto& f : kFields)
        if (name == QLatin1String(f.name)) return (*ui_).*f.edit;
    return nullptr;
}

QComboBox* EntryDialog::InstrumentBox() const { return ui_->cboArt; }
QComboBox* EntryDialog::SequenceBox() const { return ui_->cboFolge; }
QDateEdit* EntryDialog::DueDateEdit() const { return ui_->datFaellig; }
QDateEdit* EntryDialog::SignedEdit() const { return ui_->datUnterschrift; }

}  // namespace hostapp
