// The returns view of the window: the bank's camt files chosen or dropped, each return with
// its match and what was done, and the returns that matched nothing (open items).
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "host/Host.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace hostapp {

class ReturnsDialog : public QDialog {
    Q_OBJECT
public:
    ReturnsDialog(host::Database& db, QWidget* parent = nullptr);

    // Reads the files as `kmdta returns` does and shows the result.
    void Read(const QStringList& files);

    // Opens the returns report; the window sets it so that a path is named where no
    // program can open it.
    std::function<void(const QString&)> openReport;

    QTableWidget* Lines() const { return lines_; }
    QString Summary() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    host::Database& db_;
    QLabel* summary_ = nullptr;
    QTableWidget* lines_ = nullptr;
    QPushButton* report_ = nullptr;
    QString reportFile_;
};

}  // namespace hostapp
