#include "WindowSession.h"

#include <QApplication>
#include <QFileInfo>

#include "MainWindow.h"
#include "RecentFiles.h"
#include "host/AutomationError.h"
#include "hostdb/HostDb.h"
#include "hostdb/PgConnection.h"

namespace hostapp {

WindowSession::WindowSession(bool databaseRights, QObject* parent)
    : QObject(parent), databaseRights_(databaseRights) {
    askCreate = [](const QString& file) {
        return host::UI().MsgBox("Die Datenbank " + file.toStdString() +
                                     " gibt es nicht.\n\nSoll sie neu angelegt werden (mit den "
                                     "Tabellen der Lastschriftliste und der Adressen)?",
                                 host::mb::YesNo | host::mb::Question,
                                 "Datenbank anlegen?") == host::answer::Yes;
    };
}

WindowSession::~WindowSession() {
    window_.reset();  // before the application it works on
    app_.reset();
}

bool WindowSession::Start(const QString& file, QString& error) {
    // A database on a server is not made here: opening it says whether it is there.
    const bool missing = !hostdb::IsServerUri(file.toStdString()) && !QFileInfo::exists(file);
    if (missing && !askCreate(file)) {
        error = QStringLiteral("Die Datenbank gibt es nicht; sie wurde nicht angelegt.");
        return false;
    }
    auto app = OpenFile(file, missing, error);
    if (!app) return false;
    Show(std::move(app));
    return true;
}

bool WindowSession::Switch(const QString& file, bool create, QString& error) {
    auto app = OpenFile(file, create, error);
    if (!app) return false;
    Show(std::move(app));
    return true;
}

std::unique_ptr<host::Application> WindowSession::OpenFile(const QString& file, bool create,
                                                           QString& error) {
    const std::string path = file.toStdString();
    try {
        if (create) hostdb::CreateDatabase(path);
        hostdb::OpenOptions options;
        options.databaseRights = databaseRights_ || create;
        auto app = hostdb::OpenApplication(path, options);
        if (create) hostdb::AddAddressTable(*app);  // ready for a first run
        if (remember) RecentFiles::Add(file);
        return app;
    } catch (const host::AutomationError& e) {
        error = QString::fromStdString(e.description());
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    return nullptr;
}

void WindowSession::Show(std::unique_ptr<host::Application> app) {
    // The old window goes first: it hands the front end it took over back when it is
    // destroyed, and the new one takes it from there.
    QByteArray geometry;
    if (window_) geometry = window_->saveGeometry();
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    window_.reset();
    app_ = std::move(app);
    window_ = std::make_unique<MainWindow>(*app_);
    window_->SetRemembersLayout(remember);
    window_->switchDatabase = [this](const QString& file, bool create) {
        // Not from inside the old window's own slot: the window is destroyed on the way.
        QMetaObject::invokeMethod(
            this,
            [this, file, create] {
                QString error;
                if (!Switch(file, create, error))
                    host::UI().MsgBox((create ? "Die Datenbank wurde nicht angelegt: "
                                              : "Die Datenbank wurde nicht geöffnet: ") +
                                          error.toStdString(),
                                      host::mb::Exclamation, "Datenbank");
            },
            Qt::QueuedConnection);
    };
    if (windowMade) windowMade(*window_);
    if (!geometry.isEmpty()) window_->restoreGeometry(geometry);
    window_->show();
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
    emit WindowChanged(window_.get());
}

}  // namespace hostapp
