// One record of a source table in a form: every field of the table with an editor of its
// type (a German date, a German amount, yes/no), checked as typed (IBAN and BIC fields by
// the checks the entry dialog uses, every value by the field's type), stored through the
// host's table interface.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "host/Host.h"

class QLabel;
class QPushButton;

namespace hostapp {

class RecordForm : public QDialog {
    Q_OBJECT
public:
    // `oid` empty: a new record with the table's default values.
    RecordForm(host::Application& app, const std::string& table, const std::string& oid,
               QWidget* parent = nullptr);

    // The editor of a field by its name (QLineEdit, QDateEdit or QCheckBox); null when none.
    QWidget* Editor(const QString& field) const;
    QLabel* ProblemLabel(const QString& field) const;
    QPushButton* SaveButton() const { return save_; }
    bool CanSave() const;
    // Stores the values; false with the reason shown in the form when the host refused.
    bool Save();
    const std::string& Oid() const { return oid_; }

private:
    enum class Kind { Text, Number, Currency, Date, Boolean };
    struct Row {
        std::string name;
        Kind kind = Kind::Text;
        std::string (*check)(std::string_view) = nullptr;  // IBAN or BIC
        QWidget* editor = nullptr;
        QLabel* problem = nullptr;
    };
    void Check();
    host::Variant ValueOf(const Row& row) const;
    std::string ProblemOf(const Row& row) const;

    host::Application& app_;
    std::string table_, oid_;
    std::vector<Row> rows_;
    QLabel* status_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace hostapp
