// Starting from nothing in the window: Datei › Neue Datenbank, Datenbank öffnen and the recent
// databases (the switch itself is the WindowSession's), tables and fields made in Extras, a
// CSV file dropped on the window, and table lists that follow tables added meanwhile.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>

#include "MainWindow.h"
#include "RecentFiles.h"
#include "TableDialog.h"
#include "host/AutomationError.h"
#include "hostdb/HostDb.h"

namespace hostapp {
namespace {

const QString kDatabaseFilter = QStringLiteral("Datenbanken (*.kdb)");
// Another program may add a table while the window is open; this often the window looks.
constexpr int kCatalogueCheckMs = 2000;

// The first local CSV file among dropped URLs; empty when there is none.
QString DroppedCsv(const QMimeData* data) {
    // Example: among an http link and /tmp/Liste.CSV, the local file is returned, since the suffix
    // compare ignores case.
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        QString path = url.toLocalFile();
        if (QFileInfo(path).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0)
            return path;
    }
    return {};
}

}  // namespace

void MainWindow::BuildStartActions(QMenu* file, QMenu* extras) {
    // Each action gets the same text as status tip and tooltip, and is connected to its slot with
    // the window as context.
    auto make = [this](const QString& text, const QString& tip, auto&& slot) {
        auto* a = new QAction(text, this);
        a->setStatusTip(tip);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actNewDatabase_ = make(QStringLiteral("&Neue Datenbank…"),
                           QStringLiteral("Eine neue Datenbank mit den Tabellen der "
                                          "Lastschriftliste anlegen und öffnen"),
                           [this] { NewDatabase(); });
    actOpenDatabase_ = make(QStringLiteral("Datenbank ö&ffnen…"),
                            QStringLiteral("Eine Datenbank öffnen"), [this] { OpenDatabase(); });
    actOpenDatabase_->setShortcut(QKeySequence::Open);
    recentMenu_ = new QMenu(QStringLiteral("&Zuletzt geöffnet"), this);
    // The recent list is rebuilt each time the menu opens, so files added or deleted meanwhile
    // show up correctly.
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    FillRecentMenu();
    // The actions go in front of whatever the File menu already holds. When the menu is empty,
    // value(0) is null and Qt appends instead.
    QAction* first = file->actions().value(0);
    file->insertActions(first, {actNewDatabase_, actOpenDatabase_});
    file->insertMenu(first, recentMenu_);
    file->insertSeparator(first);

    actNewTable_ = make(QStringLiteral("Neue &Tabelle…"),
                        QStringLiteral("Eine Tabelle mit ihren Feldern anlegen (mit "
                                       "Datenbankrechten)"),
                        [this] { EditTables(true); });
    actAddFields_ = make(QStringLiteral("&Felder hinzufügen…"),
                         QStringLiteral("Einer Tabelle Felder hinzufügen (mit Datenbankrechten)"),
                         [this] { EditTables(false); });
    extras->addSeparator();
    extras->addActions({actNewTable_, actAddFields_});

    setAcceptDrops(true);
    // This first check records the window's starting generation, so the timer reports only later
    // changes.
    CheckCatalogue();  // what the window starts with
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        // No check while a run is in progress; the next tick after it ends catches up.
        if (!running_) CheckCatalogue();
    });
    timer->start(kCatalogueCheckMs);
}

QString MainWindow::AskFile(const QString& title, const QString& filter, bool save) {
    // When fileDialogHook is set, it answers in place of the dialogs.
    if (fileDialogHook) return fileDialogHook(title, filter, save);
    return save ? QFileDialog::getSaveFileName(this, title, QString(), filter)
                : QFileDialog::getOpenFileName(this, title, QString(), filter);
}

void MainWindow::NewDatabase() {
    if (running_ || !switchDatabase) return;
    QString file = AskFile(QStringLiteral("Neue Datenbank"), kDatabaseFilter, true);
    if (file.isEmpty()) return;
    // Only a name without any suffix gets .kdb, so "Mitglieder" becomes "Mitglieder.kdb" while
    // "x.db" stays as typed. The existence check runs on the completed name.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".kdb");
    if (QFileInfo::exists(file)) {
        // Never over an existing file: a database is made new or opened, not replaced.
        host::UI().MsgBox("Die Datei " + file.toStdString() +
                              " gibt es schon; eine neue Datenbank braucht einen neuen "
                              "Dateinamen („Datenbank öffnen“ öffnet eine vorhandene).",
                          host::mb::Exclamation, "Neue Datenbank");
        return;
    }
    switchDatabase(file, true);
}

void MainWindow::OpenDatabase() {
    if (running_ || !switchDatabase) return;
    const QString file = AskFile(QStringLiteral("Datenbank öffnen"), kDatabaseFilter, false);
    if (!file.isEmpty()) switchDatabase(file, false);
}

void MainWindow::FillRecentMenu() {
    recentMenu_->clear();
    // The open database is compared in absolute form because RecentFiles stores absolute paths,
    // and it is left out of its own recent list.
    const QString current =
        QFileInfo(QString::fromStdString(app_.GetDatabase().DatabaseFileName())).absoluteFilePath();
    int n = 0;
    for (const QString& file : RecentFiles::Load()) {
        if (file == current) continue;
        ++n;
        // Numbers start at 1 as mnemonics. A & in a file name is doubled so "A&B.kdb" shows as
        // written instead of marking B.
        auto* a = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(n).arg(
            QFileInfo(file).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"))));
        a->setToolTip(file);
        a->setStatusTip(file);
        a->setEnabled(static_cast<bool>(switchDatabase));
        connect(a, &QAction::triggered, this, [this, file] {
            // running_ and switchDatabase are checked again at trigger time, since either may have
            // changed since the menu was filled.
            if (!running_ && switchDatabase) switchDatabase(file, false);
        });
    }
    if (n == 0) recentMenu_->addAction(QStringLiteral("(keine)"))->setEnabled(false);
}

void MainWindow::EditTables(bool newTable) {
    if (running_) return;
    // Checked before and after the dialog, so lists elsewhere follow tables added outside and
    // tables made in the dialog.
    CheckCatalogue();
    QString current;
    try {
        TableDialog dialog(app_,
                           newTable ? TableDialog::Mode::NewTable : TableDialog::Mode::AddFields,
                           current, this);
        const bool done =
            tableDialogHook ? tableDialogHook(dialog) : dialog.exec() == QDialog::Accepted;
        if (done) statusText_->setText(dialog.ResultText());
    } catch (const host::AutomationError& e) {
        statusText_->setText(QString::fromStdString(e.description()));
    }
    CheckCatalogue();
}

void MainWindow::ImportDroppedFile(const QString& file) { ImportFile(file); }

void MainWindow::CheckCatalogue() {
    // The old value is the fallback. If reading the generation fails, nothing is emitted and
    // catalogueSeen_ stays as it was.
    std::uint64_t now = catalogueSeen_;
    try {
        now = hostdb::CatalogueGeneration(app_);
    } catch (const host::AutomationError&) {
        return;  // the next look tries again
    }
    if (now == catalogueSeen_) return;
    catalogueSeen_ = now;
    emit CatalogueChanged();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!running_ && !DroppedCsv(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QMainWindow::dragEnterEvent(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString file = DroppedCsv(event->mimeData());
    if (running_ || file.isEmpty()) return QMainWindow::dropEvent(event);
    event->acceptProposedAction();
    // After the drop has finished: the dialog runs its own event loop.
    QMetaObject::invokeMethod(
        this, [this, file] { ImportDroppedFile(file); }, Qt::QueuedConnection);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Becoming the active window, as when coming back from another program, triggers an immediate
    // check instead of waiting for the timer.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !running_)
        CheckCatalogue();
}

}  // namespace hostapp
