// The window and its dialogs on small and large screens, in German: each dialog fits
// 1024×768 and 1280×800 (at the scaling the test runs with: QT_SCALE_FACTOR), Qt's own texts
// read German, the list shows IBANs in groups of four, the search box narrows both areas with
// their totals, and the list exports safely for a spreadsheet and prints to PDF.
//
// With KMDTA_SCREENSHOT_DIR set, every dialog is saved there as a PNG per screen size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/CAddonError.h"
#include "common/Globals.h"
#include "demo/Demo.h"
#include "host/ScriptedUI.h"
#include "hostapp/CollectDialog.h"
#include "hostapp/CollectSummary.h"
#include "hostapp/CreditorDialog.h"
#include "hostapp/Display.h"
#include "hostapp/EntryDialog.h"
#include "hostapp/MainWindow.h"
#include "hostdb/HostDb.h"
#include "support/ScratchFolder.h"
#include "ui/GermanLocale.h"
#include "ui/QtUserInteraction.h"
#include "ui/ScreenFit.h"
#include "ui/frmSettings.h"

namespace {

namespace fs = std::filesystem;
using hostapp::DebitListModel;

// The screens a treasurer's computer may have; the task bar takes 48 pixels of the height.
struct Screen {
    const char* name;
    int width, height;
};
constexpr Screen kScreens[] = {{"1024x768", 1024, 768}, {"1280x800", 1280, 800}};

double Scale() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

// The room a window has on `s` in the widgets' own (scaled) pixels.
QRect Area(const Screen& s) {
    return {0, 0, static_cast<int>(s.width / Scale()), static_cast<int>((s.height - 48) / Scale())};
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((scratch_.path() / "config").string()));
        ASSERT_TRUE(kmdta::ui::UseGerman()) << "qt6-translations-l10n is not installed";
        kmdta::demo::DemoOptions options;
        options.dir = scratch_.path().string();
        const std::string file = kmdta::demo::CreateDemo(options);
        previous_ = host::SetUI(std::make_unique<host::ScriptedUI>());
        hostdb::OpenOptions open;
        open.databaseRights = true;
        app_ = hostdb::OpenApplication(file, open);
    }
    void TearDown() override {
        window_.reset();
        app_.reset();
        host::SetUI(std::move(previous_));
    }

    hostapp::MainWindow& Window() {
        if (!window_) {
            window_ = std::make_unique<hostapp::MainWindow>(*app_);
            window_->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        }
        return *window_;
    }

    void Collect(const QString& table) {
        Window().collectDialogHook = [&](hostapp::CollectDialog& dialog) {
            dialog.TableBox()->setCurrentIndex(dialog.TableBox()->findText(table));
            return dialog.Preview();
        };
        Window().CollectAction()->trigger();
        if (QMessageBox* box = Window().SummaryBox()) box->close();
        QApplication::processEvents();
    }

    static int Rows(QTableView* view) { return view->model()->rowCount(); }
    static QString Cell(QTableView* view, int row, int column) {
        return view->model()->data(view->model()->index(row, column)).toString();
    }

    // Checks that `widget` fits each screen: its layout's least size with the window frame
    // fits, and fitted to the screen it lies inside it. Saves a picture when asked to.
    static void ExpectFits(QWidget* widget, const std::string& name) {
        for (const Screen& s : kScreens) {
            SCOPED_TRACE(name + " on " + s.name + " at scale " + std::to_string(Scale()));
            const QRect area = Area(s);
            if (widget->layout()) widget->layout()->activate();
            const QSize least = widget->minimumSizeHint().expandedTo(widget->minimumSize());
            EXPECT_TRUE(kmdta::ui::FitsArea(least, area))
                << "needs " << least.width() << "x" << least.height() << ", has " << area.width()
                << "x" << area.height();
            kmdta::ui::FitToScreen(widget, {}, area);
            QApplication::processEvents();
            EXPECT_TRUE(area.contains(QRect(widget->pos(), widget->size())))
                << widget->width() << "x" << widget->height();
            // Every button lies inside the window, not cut off at its edge.
            for (auto* button : widget->findChildren<QPushButton*>()) {
                if (!button->isVisibleTo(widget)) continue;
                const QRect r(button->mapTo(widget, QPoint(0, 0)), button->size());
                EXPECT_TRUE(widget->rect().contains(r)) << button->text().toStdString();
            }
            if (const QByteArray dir = qgetenv("KMDTA_SCREENSHOT_DIR"); !dir.isEmpty())
                widget->grab().save(QString::fromUtf8(dir) + QStringLiteral("/%1_%2_%3.png")
                                                                 .arg(QString::fromStdString(name),
                                                                      QString::fromUtf8(s.name))
                                                                 .arg(Scale()));
        }
    }

    kmdta::test::ScratchFolder scratch_{"screen"};
    std::unique_ptr<host::Application> app_;
    std::unique_ptr<hostapp::MainWindow> window_;
    std::unique_ptr<host::UserInteraction> previous_;
};

// The sizes, dialog by dialog, in the states that made them grow.
TEST_F(ScreenTest, EveryDialogFitsSmallAndLargeScreens) {
    Collect(QStringLiteral("Mitglieder"));
    Window().SearchBox()->setText(QStringLiteral("a"));
    ExpectFits(&Window(), "hauptfenster");
    Window().SearchBox()->clear();

    {
        hostapp::CreditorDialog creditor(*app_, &Window());
        for (const char* key : {"Name", "Kontoinhaber", "IBAN", "SWIFTBIC", "GlaeubigerID"})
            creditor.Field(QString::fromUtf8(key))
                ->setText(QStringLiteral("DE00 1234 5678 9012 3456 7890 1234 5678 9012 XXXX YYYY"));
        creditor.Field(QStringLiteral("Name"))->clear();
        creditor.show();
        ASSERT_FALSE(creditor.CanSave());
        ExpectFits(&creditor, "zahlungsempfaenger_fehler");
    }
    {
        // Bound to the add-on's globals as its entry method does.
        kmdta::gApp = app_.get();
        kmdta::gDB = &app_->GetDatabase();
        kmdta::gAddonName = "Lastschriften";
        kmdta::gVersion = "Version 2.1";
        kmdta::gErr = std::make_unique<kmdta::CAddonError>();
        kmdta::ui::frmSettings settings(&Window());
        settings.Form_Load();
        settings.show();
        ExpectFits(&settings, "einstellungen");
        kmdta::gErr.reset();
        kmdta::gApp = nullptr;
        kmdta::gDB = nullptr;
    }
    {
        // A collection that skipped a thousand members: named by payer, number and reason.
        auto& db = app_->GetDatabase();
        auto members = db.GetTables().Item("Mitglieder");
        const auto grid = members->GetValues({}, -1, 0, nullptr);
        ASSERT_GT(grid.Rows(), 0);
        hostdb::collect::Result result;
        for (int i = 0; i < 1000; ++i)
            result.skipped.push_back(
                {grid.Oid(i % grid.Rows()), "Mitglied " + std::to_string(i),
                 "Die IBAN 'DE00 1234' ist ungültig: die Länge stimmt für Deutschland nicht "
                 "(22 Zeichen erwartet)."});
        auto rows = hostapp::SkippedRows(db, "Mitglieder", result.skipped);
        ASSERT_EQ(rows.size(), 1000u);
        EXPECT_FALSE(rows.front().number.isEmpty()) << "the member number is read";
        std::unique_ptr<QMessageBox> box(kmdta::ui::QtUserInteraction::BuildMessageBox(
            hostapp::CollectSummaryText(result, QStringLiteral("Mitglieder"), false).toStdString(),
            host::mb::Information, "Einträge übernehmen"));
        EXPECT_TRUE(box->text().contains(QStringLiteral("Übersprungen: 1.000")));
        QTableView* table = hostapp::AddSkippedTable(box.get(), std::move(rows));
        ASSERT_NE(table, nullptr);
        box->show();
        QApplication::processEvents();
        EXPECT_EQ(table->model()->rowCount(), 1000);
        EXPECT_EQ(Cell(table, 0, hostapp::SkippedModel::colPayer), QStringLiteral("Mitglied 0"));
        ExpectFits(box.get(), "uebernahme_1000_uebersprungen");
    }
}

// A long message wraps and keeps its whole text in the details, which scroll.
TEST_F(ScreenTest, LongMessagesWrapAndScroll) {
    QStringList lines;
    for (int i = 0; i < 3000; ++i) lines << QStringLiteral("Datensatz %1 übersprungen").arg(i);
    std::unique_ptr<QMessageBox> box(kmdta::ui::QtUserInteraction::BuildMessageBox(
        lines.join(QLatin1Char('\n')).toStdString(), host::mb::Exclamation, "Meldung"));
    EXPECT_EQ(box->detailedText(), lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(box->text().contains(QStringLiteral("weitere Zeilen")));
    box->show();
    QApplication::processEvents();
    ExpectFits(box.get(), "lange_meldung");
}

// Qt's own words in German: the names of keys and a line edit's context menu.
TEST_F(ScreenTest, QtTextsReadGerman) {
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_Insert).toString(QKeySequence::NativeText),
              QStringLiteral("Strg+Einfg"));
    EXPECT_EQ(QKeySequence(QKeySequence::Delete).toString(QKeySequence::NativeText),
              QStringLiteral("Entf"));
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text().remove(QLatin1Char('&'));
    const QString all = texts.join(QLatin1Char('|'));
    for (const char* word : {"Rückgängig", "Ausschneiden", "Einfügen", "Alles auswählen"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(word))) << word << " in " << all.toStdString();
    EXPECT_EQ(QLocale().language(), QLocale::German);
}

// IBANs in groups of four, counts with thousands points.
TEST_F(ScreenTest, ListShowsGermanForms) {
    EXPECT_EQ(hostapp::GroupedIban("de02120300000000202051"),
              QStringLiteral("DE02 1203 0000 0000 2020 51"));
    EXPECT_EQ(hostapp::GroupedIban(""), QString());
    EXPECT_EQ(hostapp::Count(100000), QStringLiteral("100.000"));
    EXPECT_EQ(hostapp::Money(10000000), QStringLiteral("100.000,00 €"));

    Collect(QStringLiteral("Mitglieder"));
    QTableView* view = Window().WaitingView();
    ASSERT_GT(Rows(view), 0);
    const QRegularExpression grouped(QStringLiteral("^[A-Z]{2}\\d{2}( [A-Z0-9]{1,4})+$"));
    for (int r = 0; r < Rows(view); ++r)
        if (Cell(view, r, DebitListModel::colInstrument) != QStringLiteral("DTAUS")) {
            EXPECT_TRUE(grouped.match(Cell(view, r, DebitListModel::colIban)).hasMatch())
                << Cell(view, r, DebitListModel::colIban).toStdString();
        }
    // Columns wide enough for an 11-character BIC and an amount of 100.000,00 €.
    const QFontMetrics fm = view->fontMetrics();
    EXPECT_GE(view->columnWidth(DebitListModel::colBic),
              fm.horizontalAdvance(QStringLiteral("GENODEM1GLS")));
    EXPECT_GE(view->columnWidth(DebitListModel::colAmount),
              fm.horizontalAdvance(QStringLiteral("100.000,00 €")));
}

// The search box narrows both areas as one types; the totals follow.
TEST_F(ScreenTest, SearchNarrowsBothAreasWithTheirTotals) {
    Collect(QStringLiteral("Mitglieder"));
    QTableView* view = Window().WaitingView();
    const int all = Rows(view);
    ASSERT_GT(all, 2);
    const QString totals = Window().WaitingTotals()->text();
    // A SEPA entry whose payer has an umlaut ("Öztürk" looked for as "ÖZTÜRK").
    int row = 0;
    while (row < all &&
           (Cell(view, row, DebitListModel::colInstrument) == QStringLiteral("DTAUS") ||
            Cell(view, row, DebitListModel::colPayer).contains(QChar(u'ß')) ||
            !Cell(view, row, DebitListModel::colPayer)
                 .contains(QRegularExpression(QStringLiteral("[ÄÖÜäöü]")))))
        ++row;
    ASSERT_LT(row, all);
    const QString payer = Cell(view, row, DebitListModel::colPayer);
    const QString iban = Cell(view, row, DebitListModel::colIban);
    const QString amount = Cell(view, row, DebitListModel::colAmount);

    struct Case {
        const char* what;
        QString typed;
    };
    const Case cases[] = {
        {"payer in other case", payer.toUpper()},
        {"IBAN with blanks", iban},
        {"IBAN without blanks", QString(iban).remove(QLatin1Char(' ')).toLower()},
        {"part of the IBAN across a group", iban.mid(3, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::keyClicks(Window().SearchBox(), c.typed);
        ASSERT_GE(Rows(view), 1);
        EXPECT_LT(Rows(view), all);
        for (int r = 0; r < Rows(view); ++r)
            EXPECT_TRUE(Cell(view, r, DebitListModel::colPayer) == payer ||
                        Cell(view, r, DebitListModel::colIban).remove(QLatin1Char(' ')) ==
                            QString(iban).remove(QLatin1Char(' ')));
        EXPECT_NE(Window().WaitingTotals()->text(), totals);
        EXPECT_TRUE(Window().WaitingTotals()->text().startsWith(QStringLiteral("Gefunden")));
        Window().SearchBox()->clear();
        EXPECT_EQ(Rows(view), all);
    }
    // An amount as shown, and without its thousands point.
    Window().SearchBox()->setText(amount.section(QLatin1Char(' '), 0, 0));
    for (int r = 0; r < Rows(view); ++r)
        EXPECT_TRUE(Cell(view, r, DebitListModel::colAmount)
                        .startsWith(amount.section(QLatin1Char(' '), 0, 0)) ||
                    Cell(view, r, DebitListModel::colPayer).contains(amount.section(' ', 0, 0)) ||
                    Cell(view, r, DebitListModel::colPurpose).contains(amount.section(' ', 0, 0)));
    EXPECT_GE(Rows(view), 1);
    Window().SearchBox()->setText(QStringLiteral("kein Zahler heißt so"));
    EXPECT_EQ(Rows(view), 0);
    EXPECT_EQ(Rows(Window().RefusedView()), 0);
    EXPECT_TRUE(Window().WaitingTotals()->text().contains(QStringLiteral("Keine Einträge")));
}

// The export writes what the areas show, in German forms; a text a spreadsheet would take
// for a formula is defused. The printout is a PDF.
TEST_F(ScreenTest, ListExportsSafelyAndPrints) {
    Window().entryDialogHook = [](hostapp::EntryDialog& dialog) {
        dialog.Field(QStringLiteral("ZAHLER"))->setText(QStringLiteral("=HYPERLINK(\"x\";\"y\")"));
        dialog.Field(QStringLiteral("IBAN"))->setText(QStringLiteral("DE89370400440532013000"));
        dialog.Field(QStringLiteral("SWIFTBIC"))->setText(QStringLiteral("COBADEFFXXX"));
        dialog.Field(QStringLiteral("BETRAG"))->setText(QStringLiteral("123456,78"));
        dialog.Field(QStringLiteral("ERSTZEILE"))->setText(QStringLiteral("@Beitrag; \"Jugend\""));
        dialog.Field(QStringLiteral("Mandat"))->setText(QStringLiteral("+MV-1"));
        dialog.DueDateEdit()->setDate(QDate::currentDate().addDays(7));
        dialog.SignedEdit()->setDate(QDate(2023, 3, 1));
        return dialog.CanSave();
    };
    const int before = Rows(Window().WaitingView());
    Window().AddAction()->trigger();
    ASSERT_EQ(Rows(Window().WaitingView()), before + 1);

    const QString csv = QString::fromStdString((scratch_.path() / "liste.csv").string());
    QString error;
    ASSERT_TRUE(Window().ExportList(csv, error)) << error.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a byte order mark for the spreadsheet";
    const QString text = QString::fromUtf8(bytes.mid(3));
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), before + 2) << text.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Bereich;Zahler;IBAN / Konto")))
        << lines[0].toStdString();
    lines = lines.filter(QStringLiteral("HYPERLINK"));
    ASSERT_EQ(lines.size(), 1);
    lines.prepend(QString());
    EXPECT_TRUE(lines[1].contains(QStringLiteral("'=HYPERLINK(\"\"x\"\";\"\"y\"\")\"")) ||
                lines[1].contains(QStringLiteral("\"'=HYPERLINK(\"\"x\"\";\"\"y\"\")\"")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(";DE89 3704 0044 0532 0130 00;")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(";123.456,78 €;")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"'@Beitrag; \"\"Jugend\"\"\"")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(";'+MV-1;")));

    const QString pdf = QString::fromStdString((scratch_.path() / "liste.pdf").string());
    ASSERT_TRUE(Window().PrintList(pdf, error)) << error.toStdString();
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(5) == "%PDF-");
    EXPECT_FALSE(Window().PrintList(QStringLiteral("/kein/ordner/liste.pdf"), error));
}

// Size, splitter and columns come back in the next session.
TEST_F(ScreenTest, LayoutIsRememberedBetweenSessions) {
    const QSize size =
        (kmdta::ui::AvailableArea(&Window()).size() * 0.6).expandedTo(Window().minimumSizeHint());
    Window().resize(size);
    Window().WaitingView()->setColumnWidth(DebitListModel::colPurpose, 333);
    window_.reset();  // closes the session
    EXPECT_EQ(Window().size(), size);
    EXPECT_EQ(Window().WaitingView()->columnWidth(DebitListModel::colPurpose), 333);
}

}  // namespace
