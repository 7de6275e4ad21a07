// The window by keyboard: Tab and Shift+Tab move between the areas instead of through the
// cells, F6 switches to the refused entries and back, Enter opens the current entry, and
// Hilfe › Über names the version.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "HostAppVersion.h"
#include "MainWindow.h"

namespace hostapp {
namespace {

// Enter (or Return) on a row of an area opens its entry.
class EnterOpensEntry : public QObject {
public:
    EnterOpensEntry(QObject* parent, std::function<void(QTableView&)> open)
        : QObject(parent), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* view = qobject_cast<QTableView*>(watched);
        // A cell being edited has the focus itself (its editor takes Return).
        if (!view || !view->hasFocus() || !view->currentIndex().isValid()) return false;
        open_(*view);
        return true;
    }

private:
    std::function<void(QTableView&)> open_;
};

}  // namespace

void MainWindow::BuildKeyboard() {
    actRefusedArea_ = new QAction(QStringLiteral("&Zu den abgelehnten Einträgen"), this);
    actRefusedArea_->setShortcut(QKeySequence(Qt::Key_F6));
    actRefusedArea_->setStatusTip(
        QStringLiteral("Zu den abgelehnten Einträgen unten wechseln; F6 dort führt zurück"));
    connect(actRefusedArea_, &QAction::triggered, this, [this] { SwitchArea(); });

    actAbout_ = new QAction(QStringLiteral("Ü&ber kmdta…"), this);
    actAbout_->setStatusTip(QStringLiteral("Version des Programms"));
    connect(actAbout_, &QAction::triggered, this, [this] { ShowAbout(); });

    auto* enter = new EnterOpensEntry(this, [this](QTableView& view) {
        lastView_ = &view;
        EditCurrent();
    });
    for (QTableView* view : {waitingView_, refusedView_}) {
        // Tab leaves the table for the next area; the arrow keys move through the cells.
        view->setTabKeyNavigation(false);
        view->installEventFilter(enter);
    }
    setTabOrder(waitingView_, refusedView_);
}

void MainWindow::SwitchArea() {
    QTableView* to = refusedView_->hasFocus() ? waitingView_ : refusedView_;
    if (!to->currentIndex().isValid() && to->model()->rowCount() > 0)
        to->setCurrentIndex(to->model()->index(0, DebitListModel::colPayer));
    to->setFocus(Qt::ShortcutFocusReason);
    lastView_ = to;
}

void MainWindow::ShowAbout() {
    if (aboutBox_) {
        aboutBox_->raise();
        return;
    }
    auto* box = new QMessageBox(
        QMessageBox::Information, QStringLiteral("Über kmdta"),
        QStringLiteral("<b>kmdta %1</b><br><br>Lastschriften und Überweisungen aus der "
                       "Lastschriftliste: SEPA-Austauschdateien (pain.008, pain.001) mit "
                       "Begleitzettel und Sicherung, DTAUS mit Liste und Begleitzettel.<br><br>"
                       "Qt %2")
            .arg(QStringLiteral(KMDTA_HOSTAPP_VERSION), QString::fromLatin1(qVersion())),
        QMessageBox::NoButton, this);
    box->setTextFormat(Qt::RichText);
    QPushButton* close = box->addButton(QStringLiteral("&Schließen"), QMessageBox::AcceptRole);
    box->setDefaultButton(close);
    box->setEscapeButton(close);
    box->setAttribute(Qt::WA_DeleteOnClose);
    aboutBox_ = box;
    box->open();
}

}  // namespace hostapp
