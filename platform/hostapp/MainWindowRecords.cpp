// The window's side of member data: a corrected refused entry offers to write its corrected
// values back to the source record it came from, so that the next collection takes them.
#include "MainWindow.h"
#include "SourceWriteBack.h"
#include "WriteBackQuestion.h"
#include "host/AutomationError.h"

namespace hostapp {

void MainWindow::BuildRecordActions(QMenu* listMenu) {
    actCorrectRefused_ = new QAction(QStringLiteral("Abgelehnten Eintrag &korrigieren…"), this);
    // Ctrl+R reaches this from anywhere in the window, not only from the list menu.
    actCorrectRefused_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    actCorrectRefused_->setStatusTip(
        QStringLiteral("Den markierten abgelehnten Eintrag (sonst den ersten) öffnen; die "
                       "Korrektur kann auch in den Datensatz zurückgeschrieben werden"));
    connect(actCorrectRefused_, &QAction::triggered, this, [this] { CorrectCurrentRefused(); });
    listMenu->addAction(actCorrectRefused_);
}

// When the refused list has no current entry, its first one is made current; an empty list only
// sets the status text.
void MainWindow::CorrectCurrentRefused() {
    if (running_) return;
    QAbstractItemModel* refused = refusedView_->model();
    QModelIndex current = refusedView_->currentIndex();
    if (!current.isValid()) {
        if (refused->rowCount() == 0) {
            statusText_->setText(QStringLiteral("Es gibt keine abgelehnten Einträge."));
            return;
        }
        current = refused->index(0, 0);
        refusedView_->setCurrentIndex(current);
    }
    refusedView_->setFocus(Qt::ShortcutFocusReason);
    // Focus and lastView_ point at the refused list, so Enter and EditCurrent afterwards act on
    // the same area.
    lastView_ = refusedView_;
    EditEntry(refused_->Row(current.row()));
    // The keyboard goes on in the refused list, on its first entry after a reload.
    refusedView_->setFocus(Qt::OtherFocusReason);
    // The reload after storing can leave the refused list without a current entry; its first entry
    // then becomes current again.
    if (!refusedView_->currentIndex().isValid() && refused->rowCount() > 0)
        refusedView_->setCurrentIndex(refused->index(0, 0));
}

bool MainWindow::StoreCorrection(const DebitEntry& corrected, QString& error) {
    auto& db = app_.GetDatabase();
    error.clear();
    try {
        // The stored entry is read again as the state before the correction, so the plan compares
        // against the database and not the dialog's starting values.
        const DebitEntry before = LoadEntry(db, corrected.oid);
        const WriteBackPlan plan = PlanWriteBack(db, before, corrected);
        // With the hook, its yes also needs some writable item of the plan; without it,
        // AskWriteBack asks the person.
        const bool back =
            !plan.items.empty() &&
            (writeBackHook ? writeBackHook(plan) && plan.AnyWritable() : AskWriteBack(this, plan));
        // A copy, so the payment key ApplyWriteBack returns replaces the corrected one only in
        // what is stored.
        DebitEntry entry = corrected;
        db.BeginTransaction();
        try {
            if (back) entry.paymentKey = ApplyWriteBack(db, plan, before, corrected);
            // A failed save rolls back the write-back too, so the source record never changes
            // alone.
            if (!StoreEntries(addon_, app_, EntryChanges{{entry}, {}}, error)) {
                db.RollbackTransaction();
                return false;
            }
        } catch (...) {
            // Any exception rolls back first; an AutomationError then reaches the outer catch and
            // becomes the returned reason.
            db.RollbackTransaction();
            throw;
        }
        db.CommitTransaction();
        if (back)
            statusText_->setText(
                QStringLiteral("Die Korrektur steht auch im Datensatz der Tabelle '%1'.")
                    .arg(QString::fromStdString(plan.source)));
        return true;
    } catch (const host::AutomationError& e) {
        error = QString::fromStdString(e.description());
        return false;
    }
}

void MainWindow::StoreCorrected(const DebitEntry& corrected) {
    // The list is read again whether the correction was stored or not.
    QString error;
    if (!StoreCorrection(corrected, error) && !error.isEmpty())
        host::UI().MsgBox("Die Korrektur wurde nicht gespeichert: " + error.toStdString(),
                          host::mb::Exclamation, "Lastschriftliste");
    Reload();
}

}  // namespace hostapp
