// The creditor's data the SEPA files carry as initiator (name, account holder, IBAN, BIC,
// creditor identifier), kept in the host's company data. IBAN, BIC and creditor identifier
// are checked as they are typed; the reason stands under the field, and "Speichern" stays
// disabled until every value passes.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <memory>

#include "host/Host.h"

namespace Ui {
class CreditorDialog;
}

namespace hostapp {

class CreditorDialog : public QDialog {
    Q_OBJECT
public:
    CreditorDialog(host::Application& app, QWidget* parent = nullptr);
    ~CreditorDialog() override;

    // The field of a company-data key ("Name", "Kontoinhaber", "IBAN", "SWIFTBIC",
    // "GlaeubigerID"); null for another key.
    QLineEdit* Field(const QString& key) const;
    bool CanSave() const;
    // Stores the values; false (with the host's reason shown) when the host refused.
    bool Save();

private:
    void Check();

    std::unique_ptr<Ui::CreditorDialog> ui_;
    host::Application& app_;
};

}  // namespace hostapp
