// The desktop program's hold on one database at a time: it opens the host application and
// keeps one MainWindow on it. Switching to another database (File › Neu, Öffnen, the recent
// files) opens the new application first, so that a file that cannot be opened leaves the
// window as it was; then the old window and its application are closed and a new window
// is built on the new one, in the same place and size.
//
// A new window per database, rather than a window that swaps its database, because the
// window, its add-on object, its model and every dialog bind one application for their life
// (the add-on keeps state of a run, the model remembers object ids): building them again is
// the one way nothing of the old database stays behind.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "host/Host.h"

namespace hostapp {

class MainWindow;

class WindowSession : public QObject {
    Q_OBJECT
public:
    // `databaseRights`: open databases with database rights (a database created here is
    // always opened with them: who made it sets it up).
    explicit WindowSession(bool databaseRights, QObject* parent = nullptr);
    ~WindowSession() override;

    // Opens `file` and shows the window on it. A file that does not exist is offered for
    // creation (askCreate); false with the reason in `error` when it is not opened.
    bool Start(const QString& file, QString& error);
    // Opens `file`, or creates it first (`create`), and moves the window to it; false with
    // the reason in `error`, the window then stays on its database.
    bool Switch(const QString& file, bool create, QString& error);

    MainWindow* Window() const { return window_.get(); }
    host::Application* App() const { return app_.get(); }

    // Asks whether to create a missing database; a question box unless a test sets it.
    std::function<bool(const QString& file)> askCreate;
    // Called for every window built, before it is shown (tests set their hooks there).
    std::function<void(MainWindow&)> windowMade;
    // Off for a session that is none to the user (a picture of the window): the databases
    // opened are not added to the recent files and the windows do not save their layout.
    bool remember = true;

signals:
    void WindowChanged(hostapp::MainWindow* window);

private:
    std::unique_ptr<host::Application> OpenFile(const QString& file, bool create, QString& error);
    void Show(std::unique_ptr<host::Application> app);

    bool databaseRights_ = false;
    std::unique_ptr<host::Application> app_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace hostapp
