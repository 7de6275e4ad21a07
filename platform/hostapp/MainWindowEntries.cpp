// The window's entry commands: adding, editing and removing entries of the debit list, each
// saved through the add-on's SaveDebitEntries; importing a file; the run's counted progress.
#include <QApplication>
#include <QFileInfo>

#include "Display.h"
#include "EntryDialog.h"
#include "ImportDialog.h"
#include "MainWindow.h"
#include "RunReport.h"
#include "host/AutomationError.h"

namespace hostapp {

// Returns StoreEntries' result. A message appears only when it gives a reason, because an empty
// reason means it has already been shown. The list is read again either way, so the areas match
// the database after a failed save too.
bool MainWindow::Store(const EntryChanges& changes) {
    QString error;
    const bool stored = StoreEntries(addon_, app_, changes, error);
    if (!stored && !error.isEmpty())
        host::UI().MsgBox("Die Lastschriftliste wurde nicht gespeichert: " + error.toStdString(),
                          host::mb::Exclamation, "Lastschriftliste");
    Reload();
    return stored;
}

// Ignored while a run goes. The dialog starts from a blank entry with no refusal reason, and only
// an accepted dialog whose entry CanSave stores one added entry with no removals.
void MainWindow::AddEntry() {
    if (running_) return;
    EntryDialog dialog(DebitEntry{}, QString(), this);
    const bool go = entryDialogHook ? entryDialogHook(dialog) : dialog.exec() == QDialog::Accepted;
    if (go && dialog.CanSave()) Store(EntryChanges{{dialog.Entry()}, {}});
}

void MainWindow::EditCurrent() {
    // Before either area has had a current entry, the waiting area is used; a row that is not
    // current leaves the command without effect.
    QTableView* view = lastView_ ? lastView_ : waitingView_;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid()) return;
    EditEntry(static_cast<DebitAreaFilter*>(view->model())->Row(current.row()));
}

// A copy on purpose: the area keeps its rows in pages it may drop while the dialog is open.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void MainWindow::EditEntry(DebitRow row) {
    if (running_) return;
    // DTAUS entries get only a message and no dialog.
    if (InstrumentOf(row) == Instrument::Dtaus) {
        host::UI().MsgBox(
            "Ein DTAUS-Eintrag (Kontonummer und Bankleitzahl) wird hier nicht bearbeitet; "
            "entfernen Sie ihn und übernehmen Sie ihn neu.",
            host::mb::Information, "Eintrag bearbeiten");
        return;
    }
    DebitEntry entry;
    // When the entry cannot be loaded, the host's description is shown and the list read again, so
    // a row that no longer matches is replaced.
    try {
        entry = LoadEntry(app_.GetDatabase(), row.oid);
    } catch (const host::AutomationError& e) {
        host::UI().MsgBox(e.description(), host::mb::Exclamation, "Eintrag bearbeiten");
        Reload();
        return;
    }
    // Only a refused row passes its bank reason to the dialog.
    EntryDialog dialog(entry, row.refused ? QString::fromStdString(row.reason) : QString(), this);
    const bool go = entryDialogHook ? entryDialogHook(dialog) : dialog.exec() == QDialog::Accepted;
    // A refused row goes through StoreCorrected, which offers the write-back to the source record;
    // a waiting row is saved as a plain change.
    if (go && dialog.CanSave() && row.refused)
        StoreCorrected(dialog.Entry());
    else if (go && dialog.CanSave())
        Store(EntryChanges{{dialog.Entry()}, {}});
}

void MainWindow::RemoveSelected() {
    if (running_) return;
    std::vector<std::string> ids;
    // Selected rows of both areas count: 3 in the waiting area and 2 in the refused area give 5
    // ids and one question for all five.
    for (QTableView* view : {waitingView_, refusedView_}) {
        const auto* area = static_cast<DebitAreaFilter*>(view->model());
        for (const QModelIndex& i : view->selectionModel()->selectedRows())
            ids.push_back(area->Row(i.row()).oid);
    }
    if (ids.empty()) return;
    const QString count = CountText(static_cast<long>(ids.size()));
    const QString question =
        ids.size() == 1 ? QStringLiteral("1 Eintrag aus der Lastschriftliste löschen?")
                        : count + QStringLiteral(" Einträge aus der Lastschriftliste löschen?");
    // DefaultButton2 makes No the default, so Enter alone does not delete.
    if (host::UI().MsgBox(question.toStdString(),
                          host::mb::YesNo | host::mb::Question | host::mb::DefaultButton2,
                          "Einträge entfernen") != host::answer::Yes)
        return;
    // One transaction for all of them: the window shows that it works meanwhile.
    Busy(QStringLiteral("%1 Einträge werden gelöscht …").arg(count), [&] {
        // The lambda captures `ids` by reference; Busy runs it before returning, so moving the ids
        // here is the last use.
        Store(EntryChanges{{}, std::move(ids)});
    });
}

void MainWindow::ImportFile(const QString& file) {
    if (running_) return;
    ImportDialog dialog(app_, this);
    if (!file.isEmpty()) {
        // mitglieder.csv goes to the table Mitglieder unless the person chooses another.
        const int table =
            dialog.TableBox()->findText(QFileInfo(file).completeBaseName(), Qt::MatchFixedString);
        if (table >= 0) dialog.TableBox()->setCurrentIndex(table);
        dialog.LoadFile(file);
    }
    const bool go =
        importDialogHook ? importDialogHook(dialog) : dialog.exec() == QDialog::Accepted;
    // Runs before the cancel check, so a cancelled import also has its table and field changes
    // noticed.
    CheckCatalogue();
    if (!go) return;
    // With no valid start, RunFolder falls back to AddonFolder.
    runStarted_ = QDateTime();  // an import writes no notes
    Reload();
    ShowSummary(QStringLiteral("Datei importieren"), dialog.ResultText(),
                dialog.ResultText().isEmpty());
}

void MainWindow::ShowCount(const QString& file, long done, long total) {
    // A total of 0 still gives the range 0 to 1, so the bar does not become an endless busy bar.
    // Done is clamped: 120 of 100 sets the value 100 while the text still reads 120 of 100.
    progress_->setRange(0, static_cast<int>(std::max(total, 1L)));
    progress_->setValue(static_cast<int>(std::min(done, total)));
    progress_->setFormat(QStringLiteral("%1 von %2").arg(Count(done), Count(total)));
    statusText_->setText(
        QStringLiteral("Datei %1 – Eintrag %2 von %3").arg(file, Count(done), Count(total)));
}

}  // namespace hostapp
