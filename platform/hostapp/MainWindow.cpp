/*
 * Shows the debit list in two views over one DebitListModel: entries for the next run above, and
 * refused entries below, which can be corrected in place. Menu and tool bar actions start the
 * add-on's runs through RunAddon. RunAddon locks the window with SetRunning, collects plain
 * messages, reloads the list and ends with a summary box that can open the output folder and new
 * accompanying notes. WindowProgress is installed as the host's front end in the constructor and
 * the previous one is put back in the destructor. While installed, it forwards every call to that
 * previous front end and mirrors progress in the status bar.
 */
#include "MainWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "BankDataImport.h"
#include "CollectDialog.h"
#include "CreditorDialog.h"
#include "Display.h"
#include "ElidedLabel.h"
#include "ReturnsDialog.h"
#include "TableBrowser.h"
#include "host/AutomationError.h"

namespace hostapp {

// Passes the add-on's messages on to the front end that was in force, and shows its
// progress in the window's status bar while a run is going.
class WindowProgress : public host::UserInteraction {
public:
    explicit WindowProgress(MainWindow& window) : window_(window) {}
    int MsgBox(const std::string& text, int flags, const std::string& title) override {
        // Only messages with just an OK button are collected during a run, and they are answered
        // OK without being shown; a box that needs a real choice still goes to the previous front
        // end.
        if (window_.keepMessages_ && (flags & host::mb::ButtonMask) == host::mb::OKOnly) {
            window_.runMessages_ << QString::fromStdString(text);
            return host::answer::OK;
        }
        return window_.previousUi_->MsgBox(text, flags, title);
    }
    // Called while the add-on works, so the window keeps repainting; user input is held back.
    void DoEvents() override {
        window_.previousUi_->DoEvents();
        // Keeps the window painted; the run itself is locked against a second start.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void Progress(const std::string& text) override {
        window_.previousUi_->Progress(text);
        // The previous front end gets the text first; the status bar then shows the same text.
        window_.statusText_->setText(QString::fromStdString(text));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void ProgressCount(const std::string& text, const std::string& file, long done,
                       long total) override {
        // Only the file name is shown: "a/b/liste.xml" appears as "liste.xml".
        window_.ShowCount(QFileInfo(QString::fromStdString(file)).fileName(), done, total);
        window_.previousUi_->ProgressCount(text, file, done, total);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    std::string BrowseForFolder(const std::string& title) override {
        return window_.previousUi_->BrowseForFolder(title);
    }
    // Whether windows are shown is decided by the previous front end, not by this window.
    bool ShowsWindows() const override { return window_.previousUi_->ShowsWindows(); }

private:
    MainWindow& window_;
};

namespace {

QTableView* MakeView(QAbstractItemModel* model, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setSortingEnabled(true);
    // Both views start sorted by payer, ascending.
    view->sortByColumn(DebitListModel::colPayer, Qt::AscendingOrder);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    // A fixed row height of the font height plus 8 pixels avoids measuring each row.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->verticalHeader()->setVisible(false);
    view->horizontalHeader()->setStretchLastSection(true);
    // Fixed widths: measuring a hundred thousand rows to fit the contents would take long.
    const int widths[] = {170, 190, 100, 85, 80, 45, 220, 100, 95, 90};
    // The widths apply to the first ten columns, by position.
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c)
        view->setColumnWidth(c, widths[c]);
    return view;
}

QWidget* MakeArea(const QString& title, QTableView* view, QLabel* totals, QWidget* parent) {
    // The view is stacked above its totals label inside a titled group box.
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(view);
    layout->addWidget(totals);
    return box;
}

}  // namespace

MainWindow::MainWindow(host::Application& app, QWidget* parent) : QMainWindow(parent), app_(app) {
    // SetUI hands back the front end that was in force; it is kept so that WindowProgress can
    // forward to it, which is why this comes before anything that can show a message.
    previousUi_ = host::SetUI(std::make_unique<WindowProgress>(*this));
    const QString file = QString::fromStdString(app_.GetDatabase().DatabaseFileName());
    // Only the file name of the database appears in the title, not its folder.
    setWindowTitle(QStringLiteral("Lastschriftliste – %1").arg(QFileInfo(file).fileName()));
    BuildAreas();
    BuildActions();
    Reload();
    BuildScreen();
}

MainWindow::~MainWindow() {
    // The layout is saved while the window and its views still exist.
    SaveLayout();
    // Puts the front end back; the one returned is this window's and goes with it.
    host::SetUI(std::move(previousUi_));
}

void MainWindow::BuildAreas() {
    // Both filters share the one model, so a single reload refreshes both areas.
    model_ = new DebitListModel(this);
    waiting_ = new DebitAreaFilter(*model_, false, this);
    refused_ = new DebitAreaFilter(*model_, true, this);

    waitingView_ = MakeView(waiting_, this);
    // The upper area hides the reason column.
    waitingView_->setColumnHidden(DebitListModel::colReason, true);
    refusedView_ = MakeView(refused_, this);
    // The reason is what a person reads first in the lower area.
    refusedView_->horizontalHeader()->moveSection(DebitListModel::colReason, 1);
    refusedView_->setColumnWidth(DebitListModel::colReason, 260);
    // Only the lower area allows in-place editing, by double click or the edit key.
    refusedView_->setEditTriggers(QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed);
    waitingTotals_ = new QLabel(this);
    refusedTotals_ = new QLabel(this);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(
        MakeArea(QStringLiteral("Für den nächsten Lauf"), waitingView_, waitingTotals_, splitter));
    splitter->addWidget(
        MakeArea(QStringLiteral("Abgelehnt – zum Nacharbeiten (Doppelklick auf Zahler, IBAN, "
                                "BIC oder Mandat korrigiert dort, sonst öffnet er den Eintrag)"),
                 refusedView_, refusedTotals_, splitter));
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    setCentralWidget(splitter);

    connect(model_, &DebitListModel::EntryCorrected, this, [this] {
        // Queued so that the reload runs after the model's signal has returned, not while the
        // model is still inside the code that emitted it.
        QMetaObject::invokeMethod(
            this, [this] { Reload(); }, Qt::QueuedConnection);
    });

    connect(model_, &DebitListModel::CorrectionFailed, this, [](const QString& reason) {
        // The message goes through the installed front end, that is WindowProgress, which passes
        // it on to the previous one.
        host::UI().MsgBox("Die Korrektur wurde nicht gespeichert: " + reason.toStdString(),
                          host::mb::Exclamation, "Korrektur nicht gespeichert");
    });
    // The model calls this to store a correction made in place; false with `error` set lets it
    // report a failure.
    model_->storeEntry = [this](const DebitEntry& entry, QString& error) {
        return StoreCorrection(entry, error);
    };
    // A double click opens the entry dialog, except on the values of a refused entry that
    // are corrected in place.
    for (QTableView* view : {waitingView_, refusedView_})
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, view] { lastView_ = view; });
    // Each view gets its own handler, which knows which filter its model is.
    for (QTableView* view : {waitingView_, refusedView_})
        connect(view, &QTableView::doubleClicked, this, [this, view](const QModelIndex& index) {
            // Editable cells have been opened for in-place editing by the double click, so no
            // entry dialog is opened as well.
            if (view->model()->flags(index) & Qt::ItemIsEditable) return;
            // The row of the filter is mapped to its entry, so sorting in the view does not
            // matter.
            EditEntry(static_cast<DebitAreaFilter*>(view->model())->Row(index.row()));
        });

    statusText_ = new ElidedLabel(this);
    progress_ = new QProgressBar(this);
    // A range of 0 to 0 shows a busy bar with no count until a count arrives.
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(260);
    progress_->setFormat(QStringLiteral("%v von %m"));
    progress_->setVisible(false);
    // The status text stretches over the free width; the progress bar sits at the right.
    statusBar()->addWidget(statusText_, 1);
    statusBar()->addPermanentWidget(progress_);
}

void MainWindow::BuildActions() {
    // Each action gets its tip both as status tip and as tool tip; a shortcut is set only when one
    // is given.
    auto add = [this](const QString& text, const QKeySequence& key, const QString& tip,
                      auto&& slot) {
        auto* a = new QAction(text, this);
        if (!key.isEmpty()) a->setShortcut(key);
        a->setStatusTip(tip);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actCollect_ = add(QStringLiteral("Einträge ü&bernehmen…"), QKeySequence(Qt::CTRL | Qt::Key_N),
                      QStringLiteral("Datensätze einer Quelltabelle in die Lastschriftliste "
                                     "übernehmen"),
                      [this] { Collect(); });
    // Instrument 0 is debits and 1 is transfers. The text the add-on returns becomes the summary,
    // and an empty one counts as failed in RunAddon.
    auto sepa = [this](std::int32_t instrument) {
        RunAddon(instrument == 0 ? QStringLiteral("SEPA-Lastschriften")
                                 : QStringLiteral("SEPA-Überweisungen"),
                 [this, instrument] {
                     return QString::fromStdString(addon_.CreateSepaLists(app_, instrument));
                 });
    };
    actSepaDebits_ = add(QStringLiteral("SEPA-&Lastschriften erstellen"), QKeySequence(Qt::Key_F9),
                         QStringLiteral("Austauschdateien für die Lastschriften erstellen"),
                         [sepa] { sepa(0); });
    actSepaTransfers_ = add(
        QStringLiteral("SEPA-Ü&berweisungen erstellen"), QKeySequence(Qt::SHIFT | Qt::Key_F9),
        QStringLiteral("Austauschdateien für die Überweisungen erstellen"), [sepa] { sepa(1); });
    auto recoverSepa = [this](std::int32_t instrument) {
        RunAddon(QStringLiteral("Letzten SEPA-Lauf wiederherstellen"), [this, instrument] {
            // The recovery reports only success or failure; the empty text marks failure for
            // RunAddon.
            return addon_.RecoverSepaLastEntries(app_, instrument)
                       ? QStringLiteral(
                             "Die Einträge des letzten Laufs stehen wieder in der "
                             "Lastschriftliste.")
                       : QString();
        });
    };
    actRecoverSepa_ = add(QStringLiteral("Letzten Lastschriftlauf &wiederherstellen"), {},
                          QStringLiteral("Die Einträge des letzten SEPA-Lastschriftlaufs wieder in "
                                         "die Lastschriftliste stellen"),
                          [recoverSepa] { recoverSepa(0); });
    actRecoverSepaTransfers_ =
        add(QStringLiteral("Letzten Überweisungslauf wieder&herstellen"), {},
            QStringLiteral("Die Einträge des letzten SEPA-Überweisungslaufs wieder in die "
                           "Lastschriftliste stellen"),
            [recoverSepa] { recoverSepa(1); });
    actDtaus_ = add(QStringLiteral("&DTAUS-Lauf…"), {},
                    QStringLiteral("DTAUS-Datei, Liste und Begleitzettel erstellen"), [this] {
                        RunAddon(QStringLiteral("DTAUS-Lauf"), [this] {
                            addon_.CreateLists(app_);
                            // CreateLists returns no text, so the add-on's own failure flag
                            // decides between the closing text and the empty text.
                            return addon_.LastCallFailed()
                                       ? QString()
                                       : QStringLiteral("Der DTAUS-Lauf ist beendet.");
                        });
                    });
    actRecoverDtaus_ =
        add(QStringLiteral("Letzten DTAUS-Lauf &wiederherstellen"), {},
            QStringLiteral("Die Einträge des letzten DTAUS-Laufs wieder in die Lastschriftliste "
                           "stellen"),
            [this] {
                RunAddon(QStringLiteral("Letzten DTAUS-Lauf wiederherstellen"), [this] {
                    return addon_.RecoverLastEntries(app_)
                               ? QStringLiteral(
                                     "Die Einträge des letzten DTAUS-Laufs stehen "
                                     "wieder in der Lastschriftliste.")
                               : QString();
                });
            });
    actSettings_ = add(QStringLiteral("&Einstellungen…"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
                       QStringLiteral("Die Einstellungen der Quelltabellen"), [this] {
                           // Runs outside RunAddon, so the window is not locked; the list is read
                           // again afterwards.
                           addon_.Settings(app_);
                           Reload();
                       });
    actAdd_ = add(QStringLiteral("Eintrag &hinzufügen…"), QKeySequence(Qt::Key_Insert),
                  QStringLiteral("Einen Eintrag von Hand in die Lastschriftliste aufnehmen"),
                  [this] { AddEntry(); });
    actEdit_ = add(QStringLiteral("Eintrag bearbei&ten…"), QKeySequence(Qt::CTRL | Qt::Key_E),
                   QStringLiteral("Den markierten Eintrag ändern; ein abgelehnter geht danach "
                                  "wieder in den nächsten Lauf"),
                   [this] { EditCurrent(); });
    actImport_ = add(QStringLiteral("Datei &importieren…"), QKeySequence(Qt::CTRL | Qt::Key_I),
                     QStringLiteral("Die Zeilen einer CSV-Datei in eine Tabelle übernehmen"),
                     [this] { ImportFile(); });
    actRemove_ = add(QStringLiteral("Einträge &entfernen"), QKeySequence(QKeySequence::Delete),
                     QStringLiteral("Die markierten Einträge aus der Lastschriftliste löschen"),
                     [this] { RemoveSelected(); });
    actReload_ = add(QStringLiteral("&Aktualisieren"), QKeySequence(QKeySequence::Refresh),
                     QStringLiteral("Die Lastschriftliste neu lesen"), [this] { Reload(); });
    actOpenFolder_ =
        add(QStringLiteral("&Ordner der Austauschdateien öffnen"), {},
            QStringLiteral("Austauschdateien, Begleitzettel und Sicherungen"), [this] {
                OpenPaths({AddonFolder()}, QStringLiteral("Ordner der Austauschdateien öffnen"));
            });
    actCreditor_ = add(QStringLiteral("&Zahlungsempfänger…"), {},
                       QStringLiteral("Name, IBAN, BIC und Gläubiger-ID des Zahlungsempfängers "
                                      "(mit Datenbankrechten)"),
                       [this] {
                           // Both dialogs run modally here and leave the list as it was read.
                           CreditorDialog dialog(app_, this);
                           dialog.exec();
                       });
    actBankData_ = add(QStringLiteral("&Bankdaten einlesen…"), {},
                       QStringLiteral("BLZ.DAT, BIC.DAT und BINFO.DAT aus der Bankleitzahlendatei "
                                      "der Bundesbank schreiben"),
                       [this] { ImportBankDataFile(); });
    actBrowse_ =
        add(QStringLiteral("&Tabellen ansehen…"), QKeySequence(Qt::CTRL | Qt::Key_T),
            QStringLiteral("Quelltabellen, Sicherung und Archiv nur lesend ansehen"), [this] {
                TableBrowser browser(app_.GetDatabase(), this);
                browser.EnableRecordEditing(app_);
                browser.exec();
            });
    actQuit_ = add(QStringLiteral("&Beenden"), QKeySequence(Qt::CTRL | Qt::Key_Q), {},
                   [this] { close(); });

    BuildKeyboard();
    auto* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    file->addActions({actImport_, actBrowse_, actOpenFolder_});
    BuildListActions(file);
    file->addSeparator();
    file->addAction(actQuit_);
    auto* list = menuBar()->addMenu(QStringLiteral("&Liste"));
    list->addActions({actCollect_, actAdd_, actEdit_, actRemove_});
    BuildRecordActions(list);
    list->addSeparator();
    list->addActions({actRefusedArea_, actReload_});
    auto* sepaMenu = menuBar()->addMenu(QStringLiteral("&SEPA"));
    sepaMenu->addActions({actSepaDebits_, actSepaTransfers_});
    sepaMenu->addSeparator();
    sepaMenu->addActions({actRecoverSepa_, actRecoverSepaTransfers_});
    BuildPrenotifyAction(sepaMenu);
    sepaMenu->addSeparator();
    // This command has no action of its own, so it is neither on the tool bar nor locked by
    // SetRunning.
    sepaMenu->addAction(QStringLiteral("&Rücklastschriften…"), this, [this] {
        ReturnsDialog dialog(app_.GetDatabase(), this);
        // The dialog opens its report through the window's OpenPaths.
        dialog.openReport = [this](const QString& file) {
            OpenPaths({file}, QStringLiteral("Rücklastschriften"));
        };
        dialog.exec();
    });
    auto* dtaus = menuBar()->addMenu(QStringLiteral("D&TAUS"));
    dtaus->addActions({actDtaus_, actRecoverDtaus_});
    auto* extras = menuBar()->addMenu(QStringLiteral("E&xtras"));
    extras->addActions({actSettings_, actCreditor_, actBankData_});
    BuildStartActions(file, extras);
    menuBar()->addMenu(QStringLiteral("&Hilfe"))->addAction(actAbout_);

    // Short names for the tool bar, so that every command fits on a 1280 pixel screen.
    const std::pair<QAction*, const char*> kShort[] = {{actCollect_, "Übernehmen…"},
                                                       {actAdd_, "Neuer Eintrag…"},
                                                       {actEdit_, "Bearbeiten…"},
                                                       {actSepaDebits_, "Lastschriften"},
                                                       {actSepaTransfers_, "Überweisungen"},
                                                       {actRecoverSepa_, "Lauf wiederherstellen"},
                                                       {actDtaus_, "DTAUS"},
                                                       {actRecoverDtaus_, "DTAUS wiederherstellen"},
                                                       {actSettings_, "Einstellungen…"},
                                                       {actOpenFolder_, "Ordner öffnen"}};
    // The icon text is what a text-only tool button shows; menus keep the full text.
    for (const auto& [action, text] : kShort) action->setIconText(QString::fromUtf8(text));
    auto* bar = addToolBar(QStringLiteral("Befehle"));
    bar->setObjectName(QStringLiteral("Befehle"));
    // Buttons show text only, so the short names set above are what appears on the bar.
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({actCollect_, actAdd_, actEdit_});
    bar->addSeparator();
    bar->addActions({actSepaDebits_, actSepaTransfers_, actRecoverSepa_});
    bar->addSeparator();
    bar->addActions({actDtaus_, actRecoverDtaus_});
    bar->addSeparator();
    bar->addActions({actSettings_, actOpenFolder_});
}

QString MainWindow::AddonFolder() const {
    const QFileInfo db(QString::fromStdString(app_.GetDatabase().DatabaseFileName()));
    // Example: a database at "D:/data/liste.db" gives "D:/data/AddOns/KMDTA".
    return QDir(db.absolutePath()).filePath(QStringLiteral("AddOns/KMDTA"));
}

void MainWindow::Reload() {
    try {
        // A read failure leaves the message in the status bar; the totals are updated in either
        // case.
        model_->Reload(app_.GetDatabase());
    } catch (const host::AutomationError& e) {
        statusText_->setText(QStringLiteral("Die Lastschriftliste kann nicht gelesen werden: ") +
                             QString::fromStdString(e.description()));
    }
    UpdateTotals();
}

void MainWindow::SetRunning(bool running) {
    running_ = running;
    // Locks every command that changes the list or starts a run. Quit, the table browser, opening
    // the folder and the returns dialog stay available.
    for (QAction* a :
         {actCollect_, actPrenotify_, actSepaDebits_, actSepaTransfers_, actRecoverSepa_,
          actRecoverSepaTransfers_, actDtaus_, actRecoverDtaus_, actSettings_, actAdd_, actEdit_,
          actRemove_, actImport_, actReload_, actCreditor_, actBankData_})
        a->setEnabled(!running);
    for (QTableView* view : {waitingView_, refusedView_}) view->setEnabled(!running);
    progress_->setRange(0, 0);  // busy until the run counts
    // The progress bar is reset to busy and shown only for the time of the run.
    progress_->setVisible(running);
    if (running) {
        // The override cursor is pushed on true and popped on false, so calls must come in pairs.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void MainWindow::RunAddon(const QString& title, const std::function<QString()>& call) {
    // Returns at once while a run is in progress.
    if (running_) return;  // a run is never started twice
    SetRunning(true);
    statusText_->setText(title + QStringLiteral(" …"));
    // One second before the start, so that notes written in the same second as the start still
    // pass NotesSince's `>=` check against file times.
    runStarted_ = QDateTime::currentDateTime().addSecs(-1);
    reportStart_ = QDateTime::currentDateTime();
    runMessages_.clear();
    // From here until the call returns, OK-only messages go into runMessages_ instead of being
    // shown.
    keepMessages_ = true;
    QString summary;
    try {
        // The optional hook runs before the call, inside the same guard.
        if (prepareRun) prepareRun(app_.GetDatabase());
        summary = call();
    } catch (const std::exception& e) {
        // The entry object catches at its boundary; this is only the last guard.
        summary.clear();
        runMessages_ << QString::fromStdString(e.what());
    }
    keepMessages_ = false;
    // Either an empty summary or the add-on's failure flag marks the run as failed.
    const bool failed = summary.isEmpty() || addon_.LastCallFailed();
    // The window is unlocked before the reload and the summary, so the summary box can be used
    // normally.
    SetRunning(false);
    statusText_->setText(failed ? title + QStringLiteral(": ohne Ergebnis beendet")
                                : title + QStringLiteral(": beendet"));
    Reload();
    // The summary box is built from the run's summary text and its failure state.
    ShowSummary(title, RunSummary(title, summary, failed), failed);
}

void MainWindow::ShowSummary(const QString& title, const QString& text, bool failed) {
    // Only one summary stays open; the previous box is deleted once control is back in the event
    // loop.
    if (summaryBox_) summaryBox_->deleteLater();
    auto* box = new QMessageBox(failed ? QMessageBox::Warning : QMessageBox::Information, title,
                                QString(), QMessageBox::NoButton, this);
    QString shown = text;
    // "\r\n" is replaced before the lone "\r"; in the other order, "\r\n" would become "\n\n".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A failed run with no text still gets a line telling the reader to look at the messages.
    if (failed && shown.isEmpty())
        shown = QStringLiteral("%1 wurde ohne Ergebnis beendet; die Meldungen nennen den Grund.")
                    .arg(title);
    box->setText(shown);
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto* open = box->addButton(QStringLiteral("&Ordner öffnen"), QMessageBox::ActionRole);
    // Notes come from runStarted_; Collect sets it to an invalid time, so its summary has no notes
    // button.
    const QStringList notes = NotesSince(runStarted_);
    if (!notes.isEmpty()) {
        auto* show =
            box->addButton(QStringLiteral("&Begleitzettel anzeigen (%1)").arg(notes.size()),
                           QMessageBox::ActionRole);
        // The button's own connection is removed, so that clicking it opens the notes without
        // closing the box.
        show->disconnect();
        connect(show, &QPushButton::clicked, this,
                [this, notes] { OpenPaths(notes, QStringLiteral("Begleitzettel anzeigen")); });
    }
    // Escape closes the box through the "Schließen" button.
    box->setEscapeButton(box->addButton(QStringLiteral("&Schließen"), QMessageBox::AcceptRole));
    AttachSkipped(box);
    // The folder button keeps the dialog open, so that the summary stays readable.
    open->disconnect();
    connect(open, &QPushButton::clicked, this,
            [this, folder = RunFolder()] { OpenPaths({folder}, QStringLiteral("Ordner öffnen")); });
    summaryBox_ = box;
    // open() shows the box window-modal and returns at once; WA_DeleteOnClose frees it when
    // closed.
    box->open();
}

QStringList MainWindow::NotesSince(const QDateTime& start) const {
    QStringList notes;
    // An invalid start time means no notes at all.
    if (!start.isValid()) return notes;
    QDirIterator it(QDir(AddonFolder()).filePath(QStringLiteral("Begleitzettel")),
                    {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Every .html or .htm file under the notes folder, in any subfolder, counts when it was
        // changed at or after the start.
        if (info.lastModified() >= start) notes << info.absoluteFilePath();
    }
    // Sorted by full path, so notes of the same folder stand together.
    notes.sort();
    return notes;
}

void MainWindow::ImportBankDataFile() {
    // Refused while a run is going; the import itself does not lock the window.
    if (running_) return;
    const QString source =
        AskFile(QStringLiteral("Bankleitzahlendatei der Bundesbank"),
                QStringLiteral("Bankleitzahlendateien (*.txt *.TXT);;Alle Dateien (*)"), false);
    if (source.isEmpty()) return;
    QString folder, error;
    // On success `folder` names where the files were written, and on failure `error` holds the
    // reason.
    const bool ok = ImportBankDataAndSetFolder(app_.GetDatabase(), source, folder, error);
    ShowSummary(QStringLiteral("Bankdaten einlesen"),
                ok ? QStringLiteral("BLZ.DAT, BIC.DAT und BINFO.DAT stehen in %1; die Läufe "
                                    "lesen sie dort (KMSEPA_DataFolder).")
                         .arg(folder)
                   : QStringLiteral("Die Bankdaten sind nicht bereit: ") + error,
                !ok);
}

void MainWindow::Collect() {
    if (running_) return;
    CollectDialog dialog(app_.GetDatabase(), this);
    // The hook, when set, replaces showing the dialog, and its answer decides whether the
    // collection starts.
    const bool go =
        collectDialogHook ? collectDialogHook(dialog) : dialog.exec() == QDialog::Accepted;
    if (!go) return;
    QString text;
    bool failed = false;
    SetRunning(true);
    runStarted_ = QDateTime();  // the collection step writes no notes
    try {
        auto options = dialog.Options();
        // Called by the collection with the number of records checked so far and the total; the
        // status bar shows the pair.
        options.progress = [this](long done, long total) {
            statusText_->setText(
                QStringLiteral("%1 von %2 Datensätzen geprüft").arg(Count(done), Count(total)));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        const auto r = hostdb::collect::Collect(app_.GetDatabase(), dialog.Expressions(), options);
        const QString table = QString::fromStdString(dialog.Expressions().table);
        text = CollectSummaryText(r, table, options.transfers);
        // Computed before the lock is lifted and the summary is shown.
        pendingSkipped_ = SkippedRows(app_.GetDatabase(), dialog.Expressions().table, r.skipped);
    } catch (const host::AutomationError& e) {
        failed = true;
        text = QString::fromStdString(e.description()) +
               QStringLiteral("\nEs wurde nichts in die Lastschriftliste übernommen.");
    }
    // The window is unlocked before the reload, so that the list read afterwards is the one shown
    // in the summary.
    SetRunning(false);
    Reload();
    ShowSummary(QStringLiteral("Einträge übernehmen"), text, failed);
}

}  // namespace hostapp
