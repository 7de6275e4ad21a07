/*
 * Edits the creditor's company data in a dialog driven by the kFields table. Each entry ties a
 * company-data key to a line edit, a problem label and a check function, reached through pointers
 * to members of the generated form. The constructor loads the values, Check runs every check again
 * after each edit and enables OK only when all of them pass, and Save writes all values in one
 * transaction.
 */
#include "CreditorDialog.h"

#include <QPushButton>
#include <string>

#include "DebitEntry.h"
#include "Display.h"
#include "common/BankIds.h"
#include "host/AutomationError.h"
#include "host/UserInteraction.h"
#include "hostdb/HostDb.h"
#include "ui/ScreenFit.h"
#include "ui_CreditorDialog.h"

namespace hostapp {
namespace {

// A field and the check of its value: the empty text for a valid value, else the reason.
struct FieldCheck {
    const char* key;
    QLineEdit* Ui::CreditorDialog::*edit;
    QLabel* Ui::CreditorDialog::*problem;
    std::string (*check)(std::string_view);
};

const FieldCheck kFields[] = {
    {"Name", &Ui::CreditorDialog::txtName, &Ui::CreditorDialog::lblProblemName, RequiredProblem},
    {"Kontoinhaber", &Ui::CreditorDialog::txtKontoinhaber,
     &Ui::CreditorDialog::lblProblemKontoinhaber, RequiredProblem},
    {"IBAN", &Ui::CreditorDialog::txtIBAN, &Ui::CreditorDialog::lblProblemIBAN,
     kmdta::bankids::IbanProblem},
    {"SWIFTBIC", &Ui::CreditorDialog::txtSWIFTBIC, &Ui::CreditorDialog::lblProblemSWIFTBIC,
     kmdta::bankids::BicProblem},
    {"GlaeubigerID", &Ui::CreditorDialog::txtGlaeubigerID,
     &Ui::CreditorDialog::lblProblemGlaeubigerID, kmdta::bankids::CreditorIdProblem},
};

}  // namespace

CreditorDialog::CreditorDialog(host::Application& app, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CreditorDialog>()), app_(app) {
    ui_->setupUi(this);
    for (const auto& f : kFields) {
        QLineEdit* edit = (*ui_).*f.edit;
        try {
            // The IBAN field is recognised by its check function and shown grouped.
            if (auto value = hostdb::CompanyData(app_, f.key))
                edit->setText(f.check == kmdta::bankids::IbanProblem
                                  ? GroupedIban(*value)
                                  : QString::fromStdString(*value));
        } catch (const host::AutomationError&) {
            // An unreadable value shows as empty and must be entered again.
        }
        // The edit is connected after its text is set, so loading does not run Check; one call
        // after the loop does it.
        connect(edit, &QLineEdit::textChanged, this, [this] { Check(); });
    }
    connect(ui_->cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->cmdOK, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    Check();
    // The fields scroll only when the screen is too small for all of them.
    kmdta::ui::GrowToWish(this);
    kmdta::ui::LimitToScreen(this);
}

CreditorDialog::~CreditorDialog() = default;

QLineEdit* CreditorDialog::Field(const QString& key) const {
    for (const auto& f : kFields)
        if (key == QLatin1String(f.key)) return (*ui_).*f.edit;
    return nullptr;
}

void CreditorDialog::Check() {
    bool ok = true;
    for (const auto& f : kFields) {
        const std::string problem = f.check(((*ui_).*f.edit)->text().toStdString());
        ((*ui_).*f.problem)->setText(QString::fromStdString(problem));
        ((*ui_).*f.problem)->setVisible(!problem.empty());
        ok = ok && problem.empty();
    }
    ui_->cmdOK->setEnabled(ok);
    if (isVisible()) kmdta::ui::GrowToWish(this);  // room for the problems shown
}

// Tied to the OK button's state, so Save refuses exactly when a check shows a problem.
bool CreditorDialog::CanSave() const { return ui_->cmdOK->isEnabled(); }

bool CreditorDialog::Save() {
    if (!CanSave()) return false;
    auto& db = app_.GetDatabase();
    try {
        db.BeginTransaction();
        try {
            for (const auto& f : kFields) {
                std::string value = ((*ui_).*f.edit)->text().trimmed().toStdString();
                // Only the fields with a bank-id check are passed through Compact; the name fields
                // are just trimmed.
                if (f.check != RequiredProblem) value = kmdta::bankids::Compact(value);
                hostdb::SetCompanyData(app_, f.key, value);
            }
        } catch (const host::AutomationError&) {
            // The rollback runs only for errors inside the transaction; the error is thrown again
            // so the outer handler reports it. A failing BeginTransaction goes straight to that
            // handler.
            db.RollbackTransaction();
            throw;
        }
        db.CommitTransaction();
    } catch (const host::AutomationError& e) {
        host::UI().MsgBox("Die Daten wurden nicht gespeichert: " + e.description(),
                          host::mb::Exclamation, windowTitle().toStdString());
        // Returning false keeps the dialog open with the entered values.
        return false;
    }
    return true;
}

}  // namespace hostapp
