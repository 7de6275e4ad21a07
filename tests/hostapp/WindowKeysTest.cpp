// The window by keyboard and what it tells: the DTAUS run with its printout and restore from
// the window (the spreadsheet engine and the post-run dialog installed as the `dtaus`
// command installs them), one dialog per failed run, the keys that move between the areas
// and open entries, unique mnemonics, and the run summary naming each file with its count
// and sum. With KMDTA_SCREENSHOT_DIR set to a folder, the summary, the About box and the
// post-run dialog are saved there at 1280×800 and 1024×768.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "RunServices.h"
#include "WindowFixture.h"
#include "host/Spreadsheet.h"
#include "hostapp/CreditorDialog.h"
#include "hostapp/EntryDialog.h"
#include "hostapp/ImportDialog.h"
#include "hostapp/RunReport.h"
#include "hostapp/TableBrowser.h"

namespace {

namespace fs = std::filesystem;
using hostapp::DebitListModel;

// The scripted front end standing for the desktop, so that the add-on shows its own
// post-run dialog; `desktop` off makes it a front end without windows.
class DesktopUI : public host::ScriptedUI {
public:
    bool ShowsWindows() const override { return desktop; }
    bool desktop = true;
};

class WindowKeysTest : public hostapp::test::WindowFixture {
protected:
    WindowKeysTest() : WindowFixture("hostapp-keys") {}
    void SetUp() override {
        WindowFixture::SetUp();
        closeSummaryBy_ = Close::Escape;  // as a keyboard user does
        ui_ = UseScriptedUI<DesktopUI>();
        OpenDemo();
        ShowWindow(QSize(1280, 800)).prepareRun = &kmdta::app::InstallRunServices;
    }

    // Answers the post-run dialog by keyboard when it shows: `keys` are typed into it.
    void AnswerPostRunDialog(const std::function<void(QDialog&)>& keys, bool* shown = nullptr) {
        auto* timer = new QTimer(window_.get());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, keys, shown] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QStringLiteral("frmNachlauf")) return;
            timer->stop();
            timer->deleteLater();
            if (shown) *shown = true;
            keys(*dialog);
        });
        timer->start();
    }

    int Waiting() const { return Rows(window_->WaitingView()); }
    int Refused() const { return Rows(window_->RefusedView()); }
    int OkMessages() const {
        int n = 0;
        for (const auto& m : ui_->messages) n += (m.flags & host::mb::ButtonMask) == 0;
        return n;
    }
    static QString Payer(QTableView* view, int row) {
        return view->model()->index(row, DebitListModel::colPayer).data().toString();
    }

    DesktopUI* ui_ = nullptr;
};

// The demo's list holds DTAUS entries: run them from the window with the list printed
// (chosen in the post-run dialog by keyboard), then restore them; a run cancelled in the
// dialog writes nothing and says so once.
TEST_F(WindowKeysTest, DtausRunPrintsItsListAndIsRestored) {
    const int entries = Waiting();
    ASSERT_GT(entries, 0);

    // Cancelled in the post-run dialog with Escape: nothing written, the list as it was.
    bool shown = false;
    AnswerPostRunDialog([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, &shown);
    window_->DtausAction()->trigger();
    EXPECT_TRUE(shown);
    QMessageBox::Icon icon{};
    const QString cancelled = CloseSummary(&icon);
    EXPECT_TRUE(cancelled.contains(QStringLiteral("ohne Ergebnis")) &&
                cancelled.contains(QStringLiteral("keine Datei geschrieben")))
        << cancelled.toStdString();
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(Waiting(), entries);
    EXPECT_FALSE(fs::exists(dir_ / "DIRAD_Iradiri/DTAUS/EURO/DTAUS0.TXT"));

    // "Nur Liste drucken" by keyboard: the option is the preset, Return confirms.
    AnswerPostRunDialog([this](QDialog& d) {
        auto* list = d.findChild<QRadioButton*>(QStringLiteral("OptionButton1"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isChecked());
        Picture(QStringLiteral("nachlauf"), &d);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    const int messagesBefore = OkMessages();
    window_->DtausAction()->trigger();
    Picture(QStringLiteral("dtaus-zusammenfassung"), window_->SummaryBox());
    // Its folder button names the folder of the DTAUS file (no launcher offscreen).
    ASSERT_NE(window_->SummaryBox(), nullptr);
    for (auto* b : window_->SummaryBox()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Ordner öffnen")) b->click();
    ASSERT_FALSE(ui_->messages.empty());
    EXPECT_NE(ui_->messages.back().text.find("DIRAD_Iradiri/DTAUS/EURO"), std::string::npos)
        << ui_->messages.back().text;
    const int messagesAfterButton = OkMessages();
    const QString summary = CloseSummary(&icon);
    EXPECT_EQ(icon, QMessageBox::Information) << summary.toStdString();
    EXPECT_EQ(messagesAfterButton, messagesBefore + 1)
        << "the run's messages belong in its summary";
    EXPECT_EQ(Waiting(), 0) << summary.toStdString();
    const fs::path file = dir_ / "DIRAD_Iradiri/DTAUS/EURO/DTAUS0.TXT";
    ASSERT_TRUE(fs::exists(file));
    const hostapp::ExchangeFile written =
        hostapp::ReadExchangeFile(QString::fromStdString(file.string()));
    EXPECT_EQ(written.count, entries);
    EXPECT_GT(written.cents, 0);
    EXPECT_TRUE(summary.contains(QStringLiteral("DTAUS0.TXT – %1 Einträge, %2")
                                     .arg(entries)
                                     .arg(hostapp::MoneyText(written.cents))))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("gedruckt"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Sicherungen (1): ")) &&
                summary.contains(QStringLiteral("Ausdrucke (1): ")))
        << summary.toStdString();
    std::vector<fs::path> pdfs;
    for (const auto& e : fs::directory_iterator(dir_ / "Ausdrucke"))
        if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_GT(fs::file_size(pdfs.front()), 0u);

    // Restored: the entries are back, in one summary.
    ui_->SetFallback(host::answer::Yes);
    window_->RecoverDtausAction()->trigger();
    const QString restored = CloseSummary(&icon);
    EXPECT_EQ(icon, QMessageBox::Information) << restored.toStdString();
    EXPECT_EQ(Waiting(), entries) << restored.toStdString();
    EXPECT_FALSE(restored.contains(QStringLiteral("Geschriebene"))) << restored.toStdString();
}

// Without the spreadsheet engine (a program that did not install it) the printout fails
// after the file was written: the one dialog says so, names the error and the file, and
// nothing claims success.
TEST_F(WindowKeysTest, DtausRunWithoutPrintoutFailsInOneDialog) {
    const auto previous = host::RegisterSpreadsheetServer("Excel.Application", {});
    window_->prepareRun = nullptr;
    ui_->desktop = false;
    ui_->SetFallback(host::answer::Yes);  // the two questions instead of the dialog
    const int messagesBefore = OkMessages();
    window_->DtausAction()->trigger();
    Picture(QStringLiteral("dtaus-fehler"), window_->SummaryBox());
    QMessageBox::Icon icon{};
    const QString summary = CloseSummary(&icon);
    host::RegisterSpreadsheetServer("Excel.Application", previous);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(OkMessages(), messagesBefore);
    EXPECT_TRUE(summary.contains(QStringLiteral("ohne Ergebnis"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("CApplications.ExcelApp")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("DTAUS0.TXT – "))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("Der DTAUS-Lauf ist beendet")));
}

// A SEPA run's summary names each exchange file with count and sum, and the folders; its
// buttons name the path when no program can open it.
TEST_F(WindowKeysTest, SepaSummaryNamesFilesAndPaths) {
    CollectFrom(QStringLiteral("Mitglieder"));
    window_->SepaDebitsAction()->trigger();
    QMessageBox* box = window_->SummaryBox();
    ASSERT_NE(box, nullptr);
    const QString summary = box->text();
    int named = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "AddOns/KMDTA/Austauschdateien")) {
        const auto f = hostapp::ReadExchangeFile(QString::fromStdString(e.path().string()));
        ASSERT_GT(f.count, 0) << e.path();
        EXPECT_TRUE(
            summary.contains(QStringLiteral("%1 – %2 Einträge, %3")
                                 .arg(QString::fromStdString(e.path().filename().string()),
                                      hostapp::CountText(f.count), hostapp::MoneyText(f.cents))) ||
            (f.count == 1 && summary.contains(QStringLiteral("1 Eintrag, "))))
            << summary.toStdString();
        ++named;
    }
    EXPECT_GT(named, 0);
    for (const char* line : {"Austauschdateien: ", "Begleitzettel (", "Sicherungen ("})
        EXPECT_TRUE(summary.contains(QString::fromUtf8(line))) << line;
    Picture(QStringLiteral("zusammenfassung"), box);

    // The offscreen platform has no launcher: each button names its path instead.
    for (const char* button : {"&Ordner öffnen", "&Begleitzettel anzeigen"}) {
        QPushButton* b = nullptr;
        for (auto* candidate : box->findChildren<QPushButton*>())
            if (candidate->text().startsWith(QString::fromUtf8(button))) b = candidate;
        ASSERT_NE(b, nullptr) << button;
        const size_t before = ui_->messages.size();
        b->click();
        ASSERT_EQ(ui_->messages.size(), before + 1) << button;
        EXPECT_NE(ui_->messages.back().text.find("/AddOns/KMDTA"), std::string::npos)
            << ui_->messages.back().text;
    }
    CloseSummary();
}

// Each key in turn, from where the focus is, to where it goes or what it opens.
TEST_F(WindowKeysTest, KeysMoveBetweenAreasAndOpenEntries) {
    CollectFrom(QStringLiteral("Mitglieder"));
    window_->SepaDebitsAction()->trigger();
    CloseSummary();
    ASSERT_GT(Refused(), 0);
    ASSERT_GT(Waiting(), 0);  // the demo's DTAUS entries stay above

    QTableView* waiting = window_->WaitingView();
    QTableView* refused = window_->RefusedView();
    QString opened;  // the payer of the entry dialog that opened, and its reason
    window_->entryDialogHook = [&](hostapp::EntryDialog& dialog) {
        opened = QString::fromStdString(dialog.Entry().payer);
        return false;
    };
    // DTAUS entries are not edited in the dialog; the first SEPA one below is.
    struct Step {
        const char* what;
        QTableView* from;
        int key;
        Qt::KeyboardModifiers modifiers;
        QWidget* focus;  // where the focus is afterwards
        bool opensEntry;
    };
    const Step steps[] = {
        {"Tab leaves the table for the refused area", waiting, Qt::Key_Tab, Qt::NoModifier, refused,
         false},
        {"Shift+Tab goes back up", refused, Qt::Key_Backtab, Qt::ShiftModifier, waiting, false},
        {"F6 jumps to the refused area", waiting, Qt::Key_F6, Qt::NoModifier, refused, false},
        {"F6 there jumps back", refused, Qt::Key_F6, Qt::NoModifier, waiting, false},
        {"Enter on a refused row opens its correction", refused, Qt::Key_Return, Qt::NoModifier,
         refused, true},
        {"Enter on the keypad too", refused, Qt::Key_Enter, Qt::KeypadModifier, refused, true},
    };
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.from->setFocus();
        s.from->setCurrentIndex(s.from->model()->index(0, DebitListModel::colAmount));
        QApplication::processEvents();
        ASSERT_TRUE(s.from->hasFocus());
        opened.clear();
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(s.key), s.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), s.focus);
        EXPECT_EQ(!opened.isEmpty(), s.opensEntry) << opened.toStdString();
        if (s.opensEntry) {
            EXPECT_EQ(opened, Payer(refused, 0));
        }
    }
    // F6 from anywhere reaches the refused area through its menu entry as well.
    ASSERT_NE(window_->RefusedAreaAction(), nullptr);
    EXPECT_EQ(window_->RefusedAreaAction()->shortcut(), QKeySequence(Qt::Key_F6));
}

// Escape closes the summary (above), the About box and every dialog; Return in the table
// viewer's filter applies it and keeps the dialog open.
TEST_F(WindowKeysTest, EscapeClosesAndReturnFilters) {
    window_->AboutAction()->trigger();
    QMessageBox* about = window_->AboutBox();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->text().contains(QStringLiteral(KMDTA_VERSION_TEXT)))
        << about->text().toStdString();
    Picture(QStringLiteral("ueber"), about);
    QTest::keyClick(about, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(window_->AboutBox(), nullptr);

    hostapp::TableBrowser browser(app_->GetDatabase(), window_.get());
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    const QString all = browser.StatusLabel()->text();
    browser.FilterEdit()->setFocus();
    QTest::keyClicks(browser.FilterEdit(), QStringLiteral("1 = 0"));
    QTest::keyClick(browser.FilterEdit(), Qt::Key_Return);
    EXPECT_TRUE(browser.isVisible()) << "Return closed the table viewer";
    EXPECT_NE(browser.StatusLabel()->text(), all);
    EXPECT_TRUE(browser.StatusLabel()->text().startsWith(QStringLiteral("0 ")))
        << browser.StatusLabel()->text().toStdString();
    QTest::keyClick(browser.FilterEdit(), Qt::Key_Escape);
    EXPECT_FALSE(browser.isVisible());
}

// Escape closes every dialog of the window.
TEST_F(WindowKeysTest, EscapeClosesEveryDialog) {
    auto& db = app_->GetDatabase();
    const std::pair<const char*, std::function<std::unique_ptr<QDialog>()>> dialogs[] = {
        {"Einträge übernehmen",
         [&] { return std::make_unique<hostapp::CollectDialog>(db, window_.get()); }},
        {"Eintrag",
         [&] {
             return std::make_unique<hostapp::EntryDialog>(hostapp::DebitEntry{}, QString(),
                                                           window_.get());
         }},
        {"Datei importieren",
         [&] { return std::make_unique<hostapp::ImportDialog>(*app_, window_.get()); }},
        {"Zahlungsempfänger",
         [&] { return std::make_unique<hostapp::CreditorDialog>(*app_, window_.get()); }},
        {"Tabellen ansehen",
         [&] { return std::make_unique<hostapp::TableBrowser>(db, window_.get()); }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        const auto dialog = make();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // From the first field that takes the focus, as a person who tabbed in.
        QWidget* focus = dialog.get();
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                focus = w;
                break;
            }
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
    }
}

// Alt+letter reaches one menu, and within a menu one entry: no letter twice, none missing.
TEST_F(WindowKeysTest, MnemonicsAreUnique) {
    const auto check = [](const QList<QAction*>& actions, const QString& where) {
        std::map<int, QString> seen;
        for (QAction* a : actions) {
            if (a->isSeparator()) continue;
            const QKeySequence m = QKeySequence::mnemonic(a->text());
            EXPECT_FALSE(m.isEmpty()) << where.toStdString() << ": " << a->text().toStdString();
            if (m.isEmpty()) continue;
            const int key = m[0].toCombined();
            const auto [it, fresh] = seen.emplace(key, a->text());
            EXPECT_TRUE(fresh) << where.toStdString() << ": " << a->text().toStdString() << " and "
                               << it->second.toStdString();
        }
    };
    const QList<QAction*> menus = window_->menuBar()->actions();
    check(menus, QStringLiteral("Menüleiste"));
    for (QAction* m : menus) {
        ASSERT_NE(m->menu(), nullptr);
        check(m->menu()->actions(), m->text());
    }
}

// Deleting many entries shows that the window works: busy cursor, bar and text while the
// list is stored, the window unlocked afterwards.
TEST_F(WindowKeysTest, DeletingManyShowsBusyIndicator) {
    ASSERT_GT(Waiting(), 0);
    bool cursor = false, bar = false, text = false;
    QTimer::singleShot(0, window_.get(), [&] {
        cursor = QApplication::overrideCursor() &&
                 QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        bar = window_->ProgressBar()->isVisible();
        text = window_->StatusText()->text().contains(QStringLiteral("werden gelöscht"));
    });
    ui_->QueueAnswer(host::answer::Yes);
    window_->WaitingView()->selectAll();
    window_->RemoveAction()->trigger();
    EXPECT_TRUE(cursor);
    EXPECT_TRUE(bar);
    EXPECT_TRUE(text);
    EXPECT_EQ(Waiting(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window_->RemoveAction()->isEnabled());
}

}  // namespace
