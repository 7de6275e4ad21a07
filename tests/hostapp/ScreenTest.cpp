// The window and its dialogs on small and large screens, in German: each dialog fits
// 1024×768 and 1280×800 (at the scaling the test runs with: QT_SCALE_FACTOR), Qt's own texts
// read German, the list shows IBANs in groups of four, the search box narrows both areas with
// their totals, and the list exports safely for a spreadsheet and prints to PDF.
//
// With KMDTA_SCREENSHOT_DIR set, every dialog is saved there over the window as a PNG per
// screen size (and scaling).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "WindowFixture.h"
#include "common/CAddonError.h"
#include "common/Globals.h"
#include "hostapp/CollectSummary.h"
#include "hostapp/CreditorDialog.h"
#include "hostapp/Display.h"
#include "hostapp/EntryDialog.h"
#include "hostapp/ImportDialog.h"
#include "hostapp/RecordForm.h"
#include "hostapp/ReturnsDialog.h"
#include "hostapp/TableBrowser.h"
#include "hostapp/TableDialog.h"
#include "hostapp/WriteBackQuestion.h"
#include "hostdb/ExpressionEditorDialog.h"
#include "ui/GermanLocale.h"
#include "ui/QtUserInteraction.h"
#include "ui/frmNachlauf.h"
#include "ui/frmSettings.h"

namespace {

namespace fs = std::filesystem;
using hostapp::DebitListModel;
using hostapp::test::Area;
using hostapp::test::kScreens;
using hostapp::test::Scale;
using hostapp::test::Screen;

// A text that does not fit any field: it must wrap, scroll or be cut with its tooltip.
const QString kLong = QStringLiteral(
    "Die IBAN 'DE00 1234 5678 9012 3456 7890 1234' ist ungültig: die Länge stimmt für "
    "Deutschland nicht (22 Zeichen erwartet), und die Prüfziffer passt nicht zur Kontonummer.");

// Each test starts with German Qt texts, a scripted UI, the demo database and the main window
// shown; SetUp stops the test when the German translations cannot be loaded.
class ScreenTest : public hostapp::test::WindowFixture {
protected:
    ScreenTest() : WindowFixture("screen") {}
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(kmdta::ui::UseGerman()) << "qt6-translations-l10n is not installed";
        // The returned scripted UI is not kept, since no test here sets its answers.
        UseScriptedUI();
        OpenDemo();
        ShowWindow();
    }

    void Collect(const QString& table) { CollectFrom(table); }

    // Checks that `widget` fits each screen: the size it opened at fits the screen it opened
    // on, its layout's least size with the window frame fits each screen, and fitted to the
    // screen it lies inside it with every button whole. Saves a picture of it over the
    // window when asked to.
    void ExpectFits(QWidget* widget, const std::string& name) {
        // Opened: no larger than its screen, unless its least size is (checked below).
        if (widget->layout()) widget->layout()->activate();
        // The size before any fitting is compared with the screen's room; expandedTo lets the room
        // grow to the least size, so a dialog whose least size is larger than the screen fails in
        // the per-screen check below rather than here.
        const QSize opened = widget->size();
        const QSize room = kmdta::ui::FittedSize(opened, kmdta::ui::AvailableArea(widget))
                               .expandedTo(widget->minimumSizeHint());
        EXPECT_TRUE(opened.width() <= room.width() && opened.height() <= room.height())
            << name << " opens at " << opened.width() << "x" << opened.height() << ", has "
            << room.width() << "x" << room.height();
        // The same widget is checked on each screen in turn; Area gives that screen's usable area
        // at the scaling the test runs with.
        for (const Screen& s : kScreens) {
            SCOPED_TRACE(name + " on " + s.name + " at scale " + std::to_string(Scale()));
            const QRect area = Area(s);
            // The layout is activated again because the previous screen's FitToScreen resized the
            // widget, and the least size must come from the current layout.
            if (widget->layout()) widget->layout()->activate();
            // An explicit minimumSize can be larger than the hint; taking the larger of the two in
            // each direction gives the size the widget cannot go below.
            const QSize least = widget->minimumSizeHint().expandedTo(widget->minimumSize());
            EXPECT_TRUE(kmdta::ui::FitsArea(least, area))
                << "needs " << least.width() << "x" << least.height() << ", has " << area.width()
                << "x" << area.height();
            // FitToScreen moves and sizes the widget into this area; processEvents lets the resize
            // and layout settle before positions and sizes are read.
            kmdta::ui::FitToScreen(widget, {}, area);
            QApplication::processEvents();
            EXPECT_TRUE(area.contains(QRect(widget->pos(), widget->size())))
                << widget->width() << "x" << widget->height();
            for (auto* button : widget->findChildren<QPushButton*>()) {
                // Buttons hidden relative to the widget take no room and are skipped.
                if (!button->isVisibleTo(widget)) continue;
                // mapTo turns the button's top-left corner into the widget's coordinates, so its
                // rectangle can be compared with widget->rect().
                const QRect r(button->mapTo(widget, QPoint(0, 0)), button->size());
                EXPECT_TRUE(widget->rect().contains(r)) << button->text().toStdString();
            }
            // Every wrapped text whole: a label is as high as its lines need at its width
            // (inside a scroll area it may reach beyond what is seen; it scrolls).
            for (auto* label : widget->findChildren<QLabel*>()) {
                // Only visible, non-empty, word-wrapping labels are checked, since those are the
                // ones whose height depends on their width.
                if (!label->isVisibleTo(widget) || !label->wordWrap() || label->text().isEmpty())
                    continue;
                // heightForWidth gives the height the label's lines need at its present width; a
                // smaller actual height means its last lines are cut.
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << "cut: " << label->text().left(60).toStdString();
            }
            // Called on every screen; whether a picture is saved is left to the fixture.
            Picture(QString::fromStdString(name), widget, s);
        }
    }

    // A table of 40 fields with long names, for the record form.
    void AddWideTable() {
        // Forty fields named Zusatzangabe_Mitgliedschaft_0 to _39, each name at least 29
        // characters long.
        std::vector<hostdb::FieldSpec> fields;
        fields.reserve(40);
        // i % 5 cycles through the five types: fields 0, 5, 10 … are text, 1, 6, 11 … currency,
        // and so on, so each type appears eight times.
        const char* types[] = {"text", "currency", "date", "boolean", "number"};
        for (int i = 0; i < 40; ++i)
            fields.push_back(
                {"Zusatzangabe_Mitgliedschaft_" + std::to_string(i), types[i % 5], ""});
        // Added through the application so the import, add-fields, table browser and record form
        // dialogs below can choose "Breit".
        hostdb::AddTable(*app_, "Breit", fields, "Eine Tabelle mit sehr vielen Feldern");
    }
};

// A dialog of the table below, made in its largest state and shown; the deleter puts back
// what was set up for it.
using Shown = std::shared_ptr<QWidget>;
// Own shows the widget, runs pending events so it lays out at its opening size, and hands it to a
// shared_ptr whose default deleter deletes it when the Shown is destroyed.
template <class W>
Shown Own(std::unique_ptr<W> w) {
    w->show();
    QApplication::processEvents();
    return Shown(w.release());
}
// A widget someone else owns (the window, a box it keeps), closed at the end.
Shown Borrow(QWidget* w) {
    // Borrow never deletes, because the window owns what it lends; it only closes the widget, and
    // a null pointer is passed over.
    return Shown(w, [](QWidget* shown) {
        if (shown) shown->close();
    });
}

// Every window and dialog a person can open, each in the state that makes it largest.
TEST_F(ScreenTest, EveryDialogFitsSmallAndLargeScreens) {
    // The lambdas below capture by reference, so db, this and the wide table must outlive the loop
    // that calls them, as they do within this test.
    auto& db = app_->GetDatabase();
    AddWideTable();
    // Each make builds one dialog in its largest state and returns it as Shown; the loop checks it
    // and drops it before the next make, so its deleter has run before the next dialog is built.
    const struct {
        const char* name;
        std::function<Shown()> make;
    } kDialogs[] = {
        {"hauptfenster",
         [&] {
             // The main window is enlarged by collecting the members into its lists and by a
             // one-letter search; its deleter clears the search and leaves the window open, since
             // the fixture owns it.
             Collect(QStringLiteral("Mitglieder"));
             Window().SearchBox()->setText(QStringLiteral("a"));
             return Shown(&Window(), [this](QWidget*) { Window().SearchBox()->clear(); });
         }},
        {"zahlungsempfaenger_fehler",
         [&] {
             auto creditor = std::make_unique<hostapp::CreditorDialog>(*app_, &Window());
             // Every field gets a text far longer than any real value, to widen the fields and the
             // problem texts.
             for (const char* key : {"Name", "Kontoinhaber", "IBAN", "SWIFTBIC", "GlaeubigerID"})
                 creditor->Field(QString::fromUtf8(key))
                     ->setText(
                         QStringLiteral("DE00 1234 5678 9012 3456 7890 1234 5678 9012 XXXX YYYY"));
             // With Name cleared the dialog cannot save, so its problem text is shown and takes
             // room.
             creditor->Field(QStringLiteral("Name"))->clear();
             EXPECT_FALSE(creditor->CanSave());
             return Own(std::move(creditor));
         }},
        {"einstellungen",
         [&] {
             // Bound to the add-on's globals as its entry method does.
             kmdta::gApp = app_.get();
             kmdta::gDB = &db;
             kmdta::gAddonName = "Lastschriften";
             kmdta::gVersion = "Version 2.1";
             kmdta::gErr = std::make_unique<kmdta::CAddonError>();
             auto settings = std::make_unique<kmdta::ui::frmSettings>(&Window());
             settings->Form_Load();
             settings->show();
             return Shown(settings.release(), [](QWidget* w) {
                 delete w;
                 kmdta::gErr.reset();
                 kmdta::gApp = nullptr;
                 kmdta::gDB = nullptr;
             });
         }},
        {"uebernahme_1000_uebersprungen",
         [&] {
             // A collection that skipped a thousand members: named by payer, number and
             // reason.
             auto members = db.GetTables().Item("Mitglieder");
             // i % grid.Rows() reuses the member ids in turn, so each of the thousand skipped
             // entries names an existing member and SkippedRows can read its number.
             const auto grid = members->GetValues({}, -1, 0, nullptr);
             hostdb::collect::Result result;
             for (int i = 0; i < 1000; ++i)
                 result.skipped.push_back({grid.Oid(i % grid.Rows()),
                                           "Mitglied " + std::to_string(i), kLong.toStdString()});
             auto rows = hostapp::SkippedRows(db, "Mitglieder", result.skipped);
             EXPECT_EQ(rows.size(), 1000u);
             EXPECT_FALSE(rows.front().number.isEmpty()) << "the member number is read";
             std::unique_ptr<QMessageBox> box(kmdta::ui::QtUserInteraction::BuildMessageBox(
                 hostapp::CollectSummaryText(result, QStringLiteral("Mitglieder"), false)
                     .toStdString(),
                 host::mb::Information, "Einträge übernehmen"));
             // The count is written with a German thousands point: 1000 reads "1.000".
             EXPECT_TRUE(box->text().contains(QStringLiteral("Übersprungen: 1.000")));
             // The table of skipped rows is placed inside the message box, which is then checked
             // as a whole.
             QTableView* table = hostapp::AddSkippedTable(box.get(), std::move(rows));
             EXPECT_EQ(Rows(table), 1000);
             EXPECT_EQ(Cell(table, 0, hostapp::SkippedModel::colPayer),
                       QStringLiteral("Mitglied 0"));
             return Own(std::move(box));
         }},
        {"eintrag_fehler",
         [&] {
             hostapp::DebitEntry entry;
             // Long payer, a 28-character IBAN, a 7-character BIC and 1234567890 cents, that is
             // 12.345.678,90 €, widen every field; CanSave is expected to be false for this entry.
             entry.payer = "Mustermann-Schulze, Hans-Peter und Maria-Theresia Mustermann";
             entry.iban = "DE00123456789012345678901234";
             entry.bic = "COBADEF";
             entry.cents = 1234567890;
             entry.firstLine = kLong.toStdString();
             entry.secondLine = kLong.toStdString();
             auto dialog = std::make_unique<hostapp::EntryDialog>(entry, kLong, &Window());
             EXPECT_FALSE(dialog->CanSave());
             return Own(std::move(dialog));
         }},
        {"eintraege_uebernehmen",
         [&] {
             auto dialog = std::make_unique<hostapp::CollectDialog>(db, &Window());
             dialog->TableBox()->setCurrentIndex(
                 dialog->TableBox()->findText(QStringLiteral("Mitglieder")));
             // A filter with a long literal, previewed so the dialog shows its result over the
             // chosen table.
             dialog->SetFilter(
                 QStringLiteral("Mitglieder->Beitrag > 0 And Mitglieder->Name <> "
                                "\"Ein sehr langer Name, den es nicht gibt\""));
             dialog->Preview();
             return Own(std::move(dialog));
         }},
        {"datei_importieren",
         [&] {
             // Many columns with long names, and rows the check refuses.
             const fs::path csv = dir_ / "breit.csv";
             {
                 // Binary mode writes "\n" as it stands, with no line-end conversion.
                 std::ofstream out(csv, std::ios::binary);
                 // (c ? ";" : "") puts a semicolon before every column but the first: 16 header
                 // names and then 40 rows of 16 cells.
                 for (int c = 0; c < 16; ++c)
                     out << (c ? ";" : "") << "Spalte_mit_einem_langen_Namen_" << c;
                 out << "\n";
                 for (int r = 0; r < 40; ++r) {
                     // Every cell reads "kein Betrag r", which the check refuses for fields that
                     // expect numbers, so the dialog lists problems.
                     for (int c = 0; c < 16; ++c) out << (c ? ";" : "") << "kein Betrag " << r;
                     out << "\n";
                 }
             }
             auto dialog = std::make_unique<hostapp::ImportDialog>(*app_, &Window());
             dialog->TableBox()->setCurrentIndex(
                 dialog->TableBox()->findText(QStringLiteral("Breit")));
             EXPECT_TRUE(dialog->LoadFile(QString::fromStdString(csv.string())));
             // Columns are mapped onto choices 1 to 5 in turn, never index 0, so each column is
             // assigned to a field of the wide table.
             for (int c = 0; c < 16; ++c) dialog->FieldBox(c)->setCurrentIndex(c % 5 + 1);
             dialog->Check();
             return Own(std::move(dialog));
         }},
        {"neue_tabelle",
         [&] {
             auto dialog = std::make_unique<hostapp::TableDialog>(
                 *app_, hostapp::TableDialog::Mode::NewTable, QString(), &Window());
             // "Mitglieder" already exists, so Apply below is expected to fail and show that
             // problem.
             dialog->NameEdit()->setText(QStringLiteral("Mitglieder"));  // taken: a problem
             // Thirty extra field rows make the field list as tall as it gets.
             for (int i = 0; i < 30; ++i)
                 dialog->AddFieldRow(QStringLiteral("Zusatzangabe_Mitgliedschaft_%1").arg(i),
                                     QStringLiteral("currency"), QStringLiteral("0"));
             EXPECT_FALSE(dialog->Apply());
             return Own(std::move(dialog));
         }},
        {"felder_hinzufuegen",
         [&] {
             // Opened on the forty-field table, without further input.
             return Own(std::make_unique<hostapp::TableDialog>(
                 *app_, hostapp::TableDialog::Mode::AddFields, QStringLiteral("Breit"), &Window()));
         }},
        {"tabellen_ansehen",
         [&] {
             auto browser = std::make_unique<hostapp::TableBrowser>(db, &Window());
             browser->EnableRecordEditing(*app_);
             browser->TableBox()->setCurrentIndex(
                 browser->TableBox()->findText(QStringLiteral("Breit")));
             // The filter names a field that does not exist and runs on with the long text;
             // Refresh applies it so the browser shows its refusal.
             browser->FilterEdit()->setText(QStringLiteral("Breit->GibtEsNicht > ") + kLong);
             browser->Refresh();
             return Own(std::move(browser));
         }},
        {"datensatz_breit",
         [&] { return Own(std::make_unique<hostapp::RecordForm>(*app_, "Breit", "", &Window())); }},
        {"ausdruck_bearbeiten",
         [&] {
             auto editor = std::make_unique<hostdb::gui::ExpressionEditorDialog>(db, "Mitglieder",
                                                                                 kLong, &Window());
             editor->SetExpression("Mitglieder->GibtEsNicht & \"" + kLong.toStdString() + "\"");
             // Check is expected to fail because the expression names an unknown field, so the
             // editor shows its message.
             EXPECT_FALSE(editor->Check());
             return Own(std::move(editor));
         }},
        {"zurueckschreiben",
         [&] {
             // The BIC item names no table or field and carries a text in its last place instead
             // of a target; the other three each name a member table and field.
             hostapp::WriteBackPlan plan;
             plan.source = "Mitglieder";
             plan.items = {
                 {"Zahler", "Mustermann-Schulze, Hans-Peter und Maria-Theresia",
                  "Mustermann-Schulze, Hans-Peter und Maria-Theresia Mustermann", "Mitglieder",
                  "Kontoinhaber", "1", ""},
                 {"IBAN", "DE02120300000000202052", "DE02120300000000202051", "Mitglieder", "IBAN",
                  "1", ""},
                 {"BIC", "PBNKDEF", "PBNKDEFFXXX", "", "", "",
                  "wird berechnet (Mitglieder->Bankverbindung & \" \" & Mitglieder->BICAlt)"},
                 {"Mandatsreferenz", "", "MV-M-2024-000000000000000000000000", "Mitglieder",
                  "Mandat", "1", ""}};
             return Own(hostapp::WriteBackBox(&Window(), plan));
         }},
        {"lauf_zusammenfassung",
         [&] {
             // The members collected for the main window, run.
             Window().SepaDebitsAction()->trigger();
             EXPECT_NE(Window().SummaryBox(), nullptr);
             // The summary box belongs to the window; Borrow only closes it.
             return Borrow(Window().SummaryBox());
         }},
        {"ueber",
         [&] {
             // The about box likewise stays the window's; it is only closed.
             Window().AboutAction()->trigger();
             EXPECT_NE(Window().AboutBox(), nullptr);
             return Borrow(Window().AboutBox());
         }},
        {"ruecklastschriften",
         [&] {
             // A statement of another kind read: the refusal with the file's path.
             const auto file = dir_ / "ein_Kontoauszug_mit_einem_sehr_langen_Dateinamen.xml";
             // Well-formed XML that is no statement, so Read refuses it and the dialog shows the
             // refusal with the long file path.
             std::ofstream(file) << "<Document><Kein>Kontoauszug</Kein></Document>";
             auto dialog = std::make_unique<hostapp::ReturnsDialog>(db, &Window());
             dialog->Read({QString::fromStdString(file.string())});
             return Own(std::move(dialog));
         }},
        {"dtaus_nachlauf",
         [&] {
             auto dialog = std::make_unique<kmdta::ui::frmNachlauf>(&Window());
             // The path runs through several nested folders, one with a very long name, so the
             // text must wrap.
             dialog->SetText1(
                 QStringLiteral("Die Datei %1 wird jetzt geschrieben.")
                     .arg(QString::fromStdString(
                         (dir_ / "DIRAD_Iradiri" / "DTAUS" / "EURO" /
                          "ein_sehr_langer_Ordnername_fuer_die_Austauschdateien" / "DTAUS0.TXT")
                             .string())));
             return Own(std::move(dialog));
         }},
    };
    // widget is destroyed at the end of each pass, running that entry's deleter before the next
    // dialog is made.
    for (const auto& d : kDialogs) {
        SCOPED_TRACE(d.name);
        const Shown widget = d.make();
        ASSERT_NE(widget, nullptr);
        ExpectFits(widget.get(), d.name);
    }
}

// A skipped record's reason is read whole in the collection summary on the small screen: it
// wraps within its row as far as the row is high, its tooltip holds it, and the current row's
// reason stands whole below the table.
TEST_F(ScreenTest, SkippedReasonsAreReadWhole) {
    // One short reason and the long one, whose text does not fit the reason column.
    const std::vector<hostapp::SkippedRow> rows = {
        {QStringLiteral("Hanna Krüger"), QStringLiteral("17"), QStringLiteral("Mandat fehlt")},
        {QStringLiteral("Lena Vogel"), QStringLiteral("18"), kLong},
    };
    hostdb::collect::Result result;
    // result only has two empty skipped entries, so the summary text counts two; the rows shown
    // come from rows, not from result.
    result.skipped.resize(rows.size());
    std::unique_ptr<QMessageBox> box(kmdta::ui::QtUserInteraction::BuildMessageBox(
        hostapp::CollectSummaryText(result, QStringLiteral("Mitglieder"), false).toStdString(),
        host::mb::Information, "Einträge übernehmen"));
    QTableView* table = hostapp::AddSkippedTable(box.get(), rows);
    ASSERT_NE(table, nullptr);
    // The label below the table that shows the current row's reason.
    auto* below = box->findChild<QLabel*>(QStringLiteral("lblSkippedReason"));
    ASSERT_NE(below, nullptr);
    box->show();
    // kScreens[0] is the small screen the test's heading speaks of.
    kmdta::ui::FitToScreen(box.get(), {}, Area(kScreens[0]));
    QApplication::processEvents();
    const int column = hostapp::SkippedModel::colReason;
    for (int r = 0; r < Rows(table); ++r) {
        const QString reason = rows[static_cast<size_t>(r)].reason;
        SCOPED_TRACE(reason.toStdString());
        EXPECT_EQ(Cell(table, r, column), reason);
        EXPECT_EQ(table->model()->index(r, column).data(Qt::ToolTipRole).toString(), reason);
        // The payer column is made current, so the label below must follow the row, not the reason
        // cell itself.
        table->setCurrentIndex(table->model()->index(r, hostapp::SkippedModel::colPayer));
        QApplication::processEvents();
        EXPECT_EQ(below->text(), QStringLiteral("Grund: ") + reason);
        EXPECT_TRUE(below->wordWrap());
        EXPECT_GE(below->height(), below->heightForWidth(below->width()))
            << "the reason below is cut";
        // The label must also lie wholly inside the box, not only be high enough.
        EXPECT_TRUE(box->rect().contains(QRect(below->mapTo(box.get(), QPoint()), below->size())));
    }
    Picture(QStringLiteral("uebersprungen_grund"), box.get(), kScreens[0]);
}

// A long message wraps and keeps its whole text in the details, which scroll.
TEST_F(ScreenTest, LongMessagesWrapAndScroll) {
    QStringList lines;
    // Three thousand lines are far more than a message box can show at once.
    for (int i = 0; i < 3000; ++i) lines << QStringLiteral("Datensatz %1 übersprungen").arg(i);
    std::unique_ptr<QMessageBox> box(kmdta::ui::QtUserInteraction::BuildMessageBox(
        lines.join(QLatin1Char('\n')).toStdString(), host::mb::Exclamation, "Meldung"));
    // The details keep every line, joined with "\n" exactly as passed in.
    EXPECT_EQ(box->detailedText(), lines.join(QLatin1Char('\n')));
    // The main text shows only part of the message and says that more lines follow.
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
    // createStandardContextMenu gives the caller a menu it owns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    // The & mnemonic markers are removed before the words are compared.
    for (QAction* a : menu->actions()) texts << a->text().remove(QLatin1Char('&'));
    const QString all = texts.join(QLatin1Char('|'));
    for (const char* word : {"Rückgängig", "Ausschneiden", "Einfügen", "Alles auswählen"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(word))) << word << " in " << all.toStdString();
    EXPECT_EQ(QLocale().language(), QLocale::German);
}

// IBANs in groups of four, counts with thousands points.
TEST_F(ScreenTest, ListShowsGermanForms) {
    // Lower-case letters come out upper case; 22 characters give five groups of four and one of
    // two.
    EXPECT_EQ(hostapp::GroupedIban("de02120300000000202051"),
              QStringLiteral("DE02 1203 0000 0000 2020 51"));
    EXPECT_EQ(hostapp::GroupedIban(""), QString());
    // Money takes cents: 10000000 cents give "100.000,00 €".
    EXPECT_EQ(hostapp::Count(100000), QStringLiteral("100.000"));
    EXPECT_EQ(hostapp::Money(10000000), QStringLiteral("100.000,00 €"));

    Collect(QStringLiteral("Mitglieder"));
    QTableView* view = Window().WaitingView();
    ASSERT_GT(Rows(view), 0);
    // Two letters, two digits, then groups of one to four separated by single blanks; DTAUS rows
    // are not checked against it.
    const QRegularExpression grouped(QStringLiteral("^[A-Z]{2}\\d{2}( [A-Z0-9]{1,4})+$"));
    for (int r = 0; r < Rows(view); ++r)
        if (Cell(view, r, DebitListModel::colInstrument) != QStringLiteral("DTAUS")) {
            EXPECT_TRUE(grouped.match(Cell(view, r, DebitListModel::colIban)).hasMatch())
                << Cell(view, r, DebitListModel::colIban).toStdString();
        }
    // Columns wide enough for an 11-character BIC and an amount of 100.000,00 €.
    const QFontMetrics fm = view->fontMetrics();
    // The widths are compared with the pixel width of a sample 11-character BIC and of the amount
    // 100.000,00 €, in the view's own font.
    EXPECT_GE(view->columnWidth(DebitListModel::colBic),
              fm.horizontalAdvance(QStringLiteral("GENODEM1GLS")));
    EXPECT_GE(view->columnWidth(DebitListModel::colAmount),
              fm.horizontalAdvance(QStringLiteral("100.000,00 €")));
}

// The search box narrows both areas as one types; the totals follow.
TEST_F(ScreenTest, SearchNarrowsBothAreasWithTheirTotals) {
    Collect(QStringLiteral("Mitglieder"));
    QTableView* view = Window().WaitingView();
    // The unfiltered row count and totals text are kept to compare with each search.
    const int all = Rows(view);
    ASSERT_GT(all, 2);
    const QString totals = Window().WaitingTotals()->text();
    // A SEPA entry whose payer has an umlaut ("Öztürk" looked for as "ÖZTÜRK").
    int row = 0;
    // A payer with ß is passed over because toUpper turns ß into "SS", so the upper-case search
    // would no longer contain the payer's letters.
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
    // In iban.mid(3, 7) a grouped "DE02 1203 0000 …" gives "2 1203 ", a piece that includes the
    // blank between two groups.
    const Case cases[] = {
        {"payer in other case", payer.toUpper()},
        {"IBAN with blanks", iban},
        {"IBAN without blanks", QString(iban).remove(QLatin1Char(' ')).toLower()},
        {"part of the IBAN across a group", iban.mid(3, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case types into a box that was cleared at the end of the previous case.
        QTest::keyClicks(Window().SearchBox(), c.typed);
        // At least the chosen row must remain, and fewer rows than before.
        ASSERT_GE(Rows(view), 1);
        EXPECT_LT(Rows(view), all);
        // Every row left must have the same payer or, ignoring blanks, the same IBAN.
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
    // A text no payer has empties both areas, and the totals say there are no entries.
    Window().SearchBox()->setText(QStringLiteral("kein Zahler heißt so"));
    EXPECT_EQ(Rows(view), 0);
    EXPECT_EQ(Rows(Window().RefusedView()), 0);
    EXPECT_TRUE(Window().WaitingTotals()->text().contains(QStringLiteral("Keine Einträge")));
}

// The export writes what the areas show, in German forms; a text a spreadsheet would take
// for a formula is defused. The printout is a PDF.
TEST_F(ScreenTest, ListExportsSafelyAndPrints) {
    // The hook fills the entry dialog that AddAction opens, with texts beginning with =, @ and +
    // that a spreadsheet would read as formulas; it returns whether the dialog can save.
    Window().entryDialogHook = [](hostapp::EntryDialog& dialog) {
        dialog.Field(QStringLiteral("ZAHLER"))->setText(QStringLiteral("=HYPERLINK(\"x\";\"y\")"));
        dialog.Field(QStringLiteral("IBAN"))->setText(QStringLiteral("DE89370400440532013000"));
        dialog.Field(QStringLiteral("SWIFTBIC"))->setText(QStringLiteral("COBADEFFXXX"));
        dialog.Field(QStringLiteral("BETRAG"))->setText(QStringLiteral("123456,78"));
        dialog.Field(QStringLiteral("ERSTZEILE"))->setText(QStringLiteral("@Beitrag; \"Jugend\""));
        dialog.Field(QStringLiteral("Mandat"))->setText(QStringLiteral("+MV-1"));
        // Due date a week ahead, signature date in the past.
        dialog.DueDateEdit()->setDate(QDate::currentDate().addDays(7));
        dialog.SignedEdit()->setDate(QDate(2023, 3, 1));
        return dialog.CanSave();
    };
    const int before = Rows(Window().WaitingView());
    // The added entry lands in the waiting area, one row more than before.
    Window().AddAction()->trigger();
    ASSERT_EQ(Rows(Window().WaitingView()), before + 1);

    const QString csv = QString::fromStdString((scratch_.path() / "liste.csv").string());
    QString error;
    ASSERT_TRUE(Window().ExportList(csv, error)) << error.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // These are the three bytes of a UTF-8 byte order mark; the text is decoded after them.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a byte order mark for the spreadsheet";
    const QString text = QString::fromUtf8(bytes.mid(3));
    // Lines end in CRLF: the header plus before + 1 entries makes before + 2.
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), before + 2) << text.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Bereich;Zahler;IBAN / Konto")))
        << lines[0].toStdString();
    lines = lines.filter(QStringLiteral("HYPERLINK"));
    ASSERT_EQ(lines.size(), 1);
    // Prepending an empty entry puts the one HYPERLINK line at index 1.
    lines.prepend(QString());
    // The formula is defused with a leading apostrophe, and its own quotes are doubled as CSV
    // requires; the field may or may not be quoted.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("'=HYPERLINK(\"\"x\"\";\"\"y\"\")\"")) ||
                lines[1].contains(QStringLiteral("\"'=HYPERLINK(\"\"x\"\";\"\"y\"\")\"")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(";DE89 3704 0044 0532 0130 00;")));
    // The amount typed as 123456,78 is written as "123.456,78 €".
    EXPECT_TRUE(lines[1].contains(QStringLiteral(";123.456,78 €;")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"'@Beitrag; \"\"Jugend\"\"\"")));
    // The mandate's leading + is defused the same way, with an apostrophe.
    EXPECT_TRUE(lines[1].contains(QStringLiteral(";'+MV-1;")));

    const QString pdf = QString::fromStdString((scratch_.path() / "liste.pdf").string());
    ASSERT_TRUE(Window().PrintList(pdf, error)) << error.toStdString();
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // A PDF file begins with these five bytes.
    EXPECT_TRUE(printed.read(5) == "%PDF-");
    // A folder that does not exist makes PrintList return false.
    EXPECT_FALSE(Window().PrintList(QStringLiteral("/kein/ordner/liste.pdf"), error));
}

// Size, splitter and columns come back in the next session.
TEST_F(ScreenTest, LayoutIsRememberedBetweenSessions) {
    // 60% of the usable area, but never below the window's least size.
    const QSize size =
        (kmdta::ui::AvailableArea(&Window()).size() * 0.6).expandedTo(Window().minimumSizeHint());
    Window().resize(size);
    Window().WaitingView()->setColumnWidth(DebitListModel::colPurpose, 333);
    // The new window made by ShowWindow must read back the size and column width the destroyed one
    // stored.
    window_.reset();  // closes the session
    ShowWindow();
    EXPECT_EQ(Window().size(), size);
    EXPECT_EQ(Window().WaitingView()->columnWidth(DebitListModel::colPurpose), 333);
}

}  // namespace
