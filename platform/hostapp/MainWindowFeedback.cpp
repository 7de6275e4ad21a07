// What the window tells after a command: the run's summary with the files it wrote, a
// message naming the path where no launcher can open a folder or note, and a busy
// indicator for long changes of the list.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "MainWindow.h"
#include "RunReport.h"

namespace hostapp {

void MainWindow::OpenPaths(const QStringList& paths, const QString& what) {
    QStringList notOpened;
    for (const QString& path : paths)
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            notOpened << QDir::toNativeSeparators(path);
    if (notOpened.isEmpty()) return;
    const QString text =
        QStringLiteral(
            "Auf diesem Rechner ist kein Programm eingerichtet, das dies öffnen kann. "
            "Sie finden es hier:\n\n") +
        notOpened.join(QLatin1Char('\n'));
    host::UI().MsgBox(text.toStdString(), host::mb::Information, what.toStdString());
}

RunFiles MainWindow::RunWrote() const {
    return FilesWrittenSince(
        QFileInfo(QString::fromStdString(app_.GetDatabase().DatabaseFileName())).absolutePath(),
        reportStart_);
}

QString MainWindow::RunSummary(const QString& title, const QString& addonText, bool failed) const {
    const RunFiles files = RunWrote();
    QStringList parts;
    if (failed)
        parts << QStringLiteral("%1 wurde ohne Ergebnis beendet%2")
                     .arg(title,
                          runMessages_.isEmpty() ? QStringLiteral(".") : QStringLiteral(":"));
    if (!addonText.isEmpty()) parts << addonText;
    parts << runMessages_;
    // A run that stopped late may have written its file already: it is named all the same.
    if (!files.Empty())
        parts << RunReportText(files);
    else if (failed)
        parts << QStringLiteral("Es wurde keine Datei geschrieben.");
    QString text = parts.join(QStringLiteral("\n\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.trimmed();
}

QString MainWindow::RunFolder() const {
    if (!runStarted_.isValid()) return AddonFolder();
    const RunFiles files = RunWrote();
    return files.exchange.empty() ? AddonFolder()
                                  : QFileInfo(files.exchange.front().path).absolutePath();
}

void MainWindow::Busy(const QString& what, const std::function<void()>& work) {
    SetRunning(true);
    statusText_->setText(what);
    // Paints the busy cursor, the bar and the text before the work blocks the window.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        work();
    } catch (...) {
        SetRunning(false);
        throw;
    }
    SetRunning(false);
}

}  // namespace hostapp
