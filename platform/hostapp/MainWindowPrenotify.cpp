// SEPA › Vorabankündigungen: the letters to the payers of the waiting direct debits before
// the run, made by the add-on as `kmdta prenotify` makes them; the summary names the folder.
#include "MainWindow.h"

namespace hostapp {

void MainWindow::BuildPrenotifyAction(QMenu* sepaMenu) {
    actPrenotify_ = new QAction(QStringLiteral("&Vorabankündigungen erstellen"), this);
    const QString tip = QStringLiteral(
        "Den Zahlungspflichtigen der wartenden Lastschriften ankündigen, was zu welchem "
        "Fälligkeitstag eingezogen wird (PDF-Briefe und CSV für den Serienbrief)");
    actPrenotify_->setStatusTip(tip);
    actPrenotify_->setToolTip(tip);
    connect(actPrenotify_, &QAction::triggered, this, [this] {
        RunAddon(QStringLiteral("Vorabankündigungen"),
                 [this] { return QString::fromStdString(addon_.CreatePreNotifications(app_)); });
    });
    sepaMenu->insertAction(sepaMenu->actions().value(0), actPrenotify_);
    sepaMenu->insertSeparator(sepaMenu->actions().value(1));
}

}  // namespace hostapp
