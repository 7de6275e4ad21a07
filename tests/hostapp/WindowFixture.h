// What the window tests share: a scratch folder that also holds the settings (the window's
// layout and the recent files never reach the user's), a scripted front end in place of the
// desktop, the demo database opened with database rights, the window on it, and the steps
// every test takes through it: collect, close the summary, read a cell, take a picture.
//
// With KMDTA_SCREENSHOT_DIR set to a folder, Picture() saves the window with a dialog over
// its middle there, once per screen size (and scaling, when the test runs scaled).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "demo/Demo.h"
#include "host/ScriptedUI.h"
#include "hostapp/CollectDialog.h"
#include "hostapp/DebitListModel.h"
#include "hostapp/MainWindow.h"
#include "hostdb/Copy.h"
#include "hostdb/HostDb.h"
#include "support/Engines.h"
#include "support/ScratchFolder.h"
#include "ui/ScreenFit.h"

namespace hostapp::test {

namespace fs = std::filesystem;

// The screens a treasurer's computer may have; the task bar takes 48 pixels of the height.
struct Screen {
    const char* name;
    int width, height;
};
inline constexpr Screen kScreens[] = {{"1024x768", 1024, 768}, {"1280x800", 1280, 800}};

// The scaling the test runs at (QT_SCALE_FACTOR).
inline double Scale() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

// The room a window has on `s` in the widgets' own (scaled) pixels.
inline QRect Area(const Screen& s) {
    return {0, 0, static_cast<int>(s.width / Scale()), static_cast<int>((s.height - 48) / Scale())};
}

class WindowFixture : public ::testing::Test {
protected:
    explicit WindowFixture(std::string_view purpose) : scratch_(purpose), dir_(scratch_.path()) {}

    void SetUp() override {
        const QString config = Path("config");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    }
    void TearDown() override {
        window_.reset();  // before the application it works on and the front end it took
        app_.reset();
        if (previous_) host::SetUI(std::move(previous_));
        if (!previousFolder_.empty()) fs::current_path(previousFolder_);
    }

    // Puts a scripted front end of type `UI` in place of the one in force (until TearDown).
    template <class UI = host::ScriptedUI>
    UI* UseScriptedUI() {
        auto ui = std::make_unique<UI>();
        UI* raw = ui.get();
        auto previous = host::SetUI(std::move(ui));
        if (!previous_) previous_ = std::move(previous);
        return raw;
    }

    // Makes the demo database in the scratch folder and opens it with database rights (the
    // creditor's data and the tables need them); with `entries`, that many direct debits in the
    // list instead of the sample source records. On the server engine the demo is copied into
    // a test database there, and the scratch folder becomes the current one, where a server
    // database keeps its folders; false when this machine has no server.
    bool OpenDemo(long entries = -1, kmdta::test::Engine engine = kmdta::test::Engine::SQLite) {
        kmdta::demo::DemoOptions options;
        options.dir = dir_.string();
        options.entries = entries;
        std::string file = kmdta::demo::CreateDemo(options);
        if (engine == kmdta::test::Engine::PostgreSQL) {
            const auto server = kmdta::test::PgTestDatabase();
            if (!server) return false;
            hostdb::CopyReport report;
            hostdb::CopyDatabase(file, *server, report);
            previousFolder_ = fs::current_path();
            fs::current_path(dir_);
            file = *server;
        }
        hostdb::OpenOptions open;
        open.databaseRights = true;
        app_ = hostdb::OpenApplication(file, open);
        return true;
    }

    // The window on the open database, shown (at `size` when given) and exposed.
    MainWindow& ShowWindow(QSize size = {}) {
        window_ = std::make_unique<MainWindow>(*app_);
        if (size.isValid()) window_->resize(size);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }
    // Makes the window the active one, as the window manager does after a modal dialog (the
    // offscreen platform has none).
    bool ActivateWindow() {
        Window().activateWindow();
        return QTest::qWaitForWindowActive(&Window());
    }

    // The window the test works with.
    virtual MainWindow& Window() { return *window_; }

    QString Path(const std::string& name) const {
        return QString::fromStdString((dir_ / name).string());
    }

    // The summary the last command left open: its text (and icon); closed as `closeSummaryBy_`
    // says: with its close button, or by Escape as a keyboard user does (then it must be
    // gone).
    enum class Close { Button, Escape };
    QString CloseSummary(QMessageBox::Icon* icon = nullptr) {
        QMessageBox* box = Window().SummaryBox();
        EXPECT_NE(box, nullptr);
        if (!box) return {};
        if (icon) *icon = box->icon();
        QString text = box->text();
        if (closeSummaryBy_ == Close::Escape) {
            QTest::keyClick(box, Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_TRUE(!Window().SummaryBox() || !Window().SummaryBox()->isVisible())
                << "Escape leaves the summary open";
        } else {
            box->close();
            QApplication::processEvents();
        }
        return text;
    }

    // Collects from `table` (with `filter`) through the dialog as a person fills it, and
    // closes the summary; false when the dialog's preview failed.
    bool CollectFrom(const QString& table, const QString& filter = {}) {
        bool previewed = false;
        Window().collectDialogHook = [&](CollectDialog& dialog) {
            const int i = dialog.TableBox()->findText(table);
            EXPECT_GE(i, 0) << table.toStdString();
            dialog.TableBox()->setCurrentIndex(i);
            dialog.SetFilter(filter);
            previewed = dialog.Preview();
            return previewed;
        };
        Window().CollectAction()->trigger();
        Window().collectDialogHook = nullptr;
        EXPECT_TRUE(previewed) << table.toStdString();
        CloseSummary();
        return previewed;
    }

    static int Rows(const QTableView* view) { return view->model()->rowCount(); }
    static QString Cell(const QTableView* view, int row, int column) {
        const auto* m = view->model();
        return m->data(m->index(row, column)).toString();
    }
    // The row of `view` whose payer contains `payer`; -1 when there is none.
    static int RowOf(const QTableView* view, const QString& payer) {
        for (int r = 0; r < Rows(view); ++r)
            if (Cell(view, r, DebitListModel::colPayer).contains(payer)) return r;
        return -1;
    }
    // The object id of the entry in row `row` of `view`.
    static std::string OidOf(const QTableView* view, int row) {
        const auto* m = view->model();
        return m->data(m->index(row, 0), DebitListModel::OidRole).toString().toStdString();
    }

    // Saves the window as it is on screen `s` with `dialog` (if any: at its present size when
    // it is shown, else at the size it wishes) over its middle, when pictures are asked for.
    // The window keeps its size afterwards.
    void Picture(const QString& name, QWidget* dialog, const Screen& s) {
        const QString folder = qEnvironmentVariable("KMDTA_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        const QSize before = Window().size();
        Window().resize(kmdta::ui::FittedSize(QSize(1 << 14, 1 << 14), Area(s)));
        QApplication::processEvents();
        QPixmap picture = Window().grab();
        if (dialog && dialog != &Window()) {
            if (!dialog->isVisible()) dialog->adjustSize();
            const QPixmap top = dialog->grab();
            const QSize size = top.deviceIndependentSize().toSize();
            const QPoint at((Window().width() - size.width()) / 2,
                            (Window().height() - size.height()) / 2);
            QPainter painter(&picture);
            painter.drawPixmap(at, top);
            painter.setPen(Qt::black);
            painter.drawRect(QRect(at, size));
        }
        QString file = QStringLiteral("%1-%2").arg(name, QString::fromLatin1(s.name));
        if (Scale() != 1.0) file += QStringLiteral("-%1").arg(qRound(Scale() * 100));
        picture.save(QDir(folder).filePath(file + QStringLiteral(".png")));
        Window().resize(before);
        QApplication::processEvents();
    }
    // The same on every screen.
    void Picture(const QString& name, QWidget* dialog = nullptr) {
        for (const Screen& s : kScreens) Picture(name, dialog, s);
    }

    kmdta::test::ScratchFolder scratch_;
    fs::path dir_;
    Close closeSummaryBy_ = Close::Button;
    std::unique_ptr<host::UserInteraction> previous_;
    std::unique_ptr<host::Application> app_;
    std::unique_ptr<MainWindow> window_;
    fs::path previousFolder_;  // the current folder before a server database's
};

}  // namespace hostapp::test
