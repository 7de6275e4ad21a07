// One entry of the debit list, added or changed by hand: payer, IBAN, BIC, amount, due date,
// sequence, purpose, mandate and instrument. IBAN, BIC, amount and the required values are
// checked as they are typed; the reason stands under the field, and "Speichern" stays
// disabled until every value passes. A refused entry shows the bank's reason above.
#pragma once

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <memory>

#include "DebitEntry.h"

namespace Ui {
class EntryDialog;
}

namespace hostapp {

class EntryDialog : public QDialog {
    Q_OBJECT
public:
    // `refusal`: the reason the bank's checks gave, empty for an entry not refused.
    EntryDialog(const DebitEntry& entry, const QString& refusal, QWidget* parent = nullptr);
    ~EntryDialog() override;

    // The entry with the values as typed.
    DebitEntry Entry() const;
    bool CanSave() const;

    // The widgets, for tests and keyboard users alike. Field names: "ZAHLER", "IBAN",
    // "SWIFTBIC", "BETRAG", "ERSTZEILE", "ZWEITZEILE", "Mandat"; null for another name.
    QLineEdit* Field(const QString& name) const;
    QComboBox* InstrumentBox() const;
    QComboBox* SequenceBox() const;
    QDateEdit* DueDateEdit() const;
    QDateEdit* SignedEdit() const;

private:
    void Check();
    bool IsTransfer() const;

    std::unique_ptr<Ui::EntryDialog> ui_;
    DebitEntry entry_;
};

// The amount of a text as typed ("60", "1.234,56"); false when it is none or has more than
// two decimals.
bool ParseAmount(const QString& text, std::int64_t& cents);

}  // namespace hostapp
