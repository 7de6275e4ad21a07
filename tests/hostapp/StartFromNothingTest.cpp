// The treasurer's first year in the window, from nothing to a valid exchange file: a new
// database made with File › Neu, the creditor entered, the bank data read (the folder set in
// the same step), a members table made and given more fields, members imported from a CSV
// file dropped on the window, the table setting, collecting, the SEPA run. Beside it: the
// program's start on a missing database, the recent files, switching databases, and tables
// added by another program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "WindowFixture.h"
#include "debitlist/TableSetting.h"
#include "hostapp/BankDataImport.h"
#include "hostapp/CreditorDialog.h"
#include "hostapp/ImportDialog.h"
#include "hostapp/RecentFiles.h"
#include "hostapp/TableDialog.h"
#include "hostapp/WindowSession.h"
#include "paylib/PaylibTestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace debitlist = kmdta::debitlist;
using hostapp::MainWindow;
using hostapp::TableDialog;

// The Bundesbank file the bank-data step reads: the newest one ktoblzcheck ships.
fs::path BundesbankFile() {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/share/ktoblzcheck", ec))
        if (e.path().filename().string().rfind("blz_", 0) == 0) found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found.empty() ? fs::path() : found.back();
}

class StartFromNothingTest : public hostapp::test::WindowFixture {
protected:
    StartFromNothingTest() : WindowFixture("hostapp-start") {}
    void SetUp() override {
        WindowFixture::SetUp();
        ui_ = UseScriptedUI();
        MakeSession(false);
    }
    void MakeSession(bool databaseRights) {
        session_ = std::make_unique<hostapp::WindowSession>(databaseRights);
        session_->windowMade = [this](MainWindow& w) {
            w.fileDialogHook = [this](const QString&, const QString& filter, bool save) {
                EXPECT_FALSE(nextFile_.isEmpty()) << "no file prepared for a file dialog";
                lastFilter_ = filter;
                lastSave_ = save;
                return std::exchange(nextFile_, QString());
            };
        };
    }
    void TearDown() override {
        session_.reset();
        WindowFixture::TearDown();
    }

    // The window of the session: it moves to each database the test opens.
    MainWindow& Window() override { return *session_->Window(); }
    host::Database& Db() { return session_->App()->GetDatabase(); }
    // Starts on a database that is there (made without the window).
    void StartOn(const std::string& name) {
        hostdb::CreateDatabase((dir_ / name).string());
        QString error;
        ASSERT_TRUE(session_->Start(Path(name), error)) << error.toStdString();
    }
    // Triggers a command that moves the window to another database; the move happens once
    // the command has returned.
    void SwitchWith(QAction* action, const QString& file) {
        nextFile_ = file;
        action->trigger();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Drags `file` over the window; true when the window takes it.
    bool DragEnter(const QString& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(&Window(), &enter);
        return enter.isAccepted();
    }
    void Drop(const QString& file) {
        ASSERT_TRUE(DragEnter(file));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at(200, 200);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Window(), &drop);
        ASSERT_TRUE(drop.isAccepted());
        QApplication::processEvents();
    }

    host::ScriptedUI* ui_ = nullptr;
    std::unique_ptr<hostapp::WindowSession> session_;
    QString nextFile_, lastFilter_;
    bool lastSave_ = false;
};

TEST_F(StartFromNothingTest, NewDatabaseToAValidExchangeFile) {
    const fs::path blz = BundesbankFile();
    ASSERT_FALSE(blz.empty()) << "no /usr/share/ktoblzcheck/blz_*.txt (package ktoblzcheck-data)";
    StartOn("erste.kdb");

    // File › Neu: the dialog asks for a new *.kdb file; the suffix is added when missing.
    SwitchWith(Window().NewDatabaseAction(), Path("verein"));
    EXPECT_TRUE(lastSave_);
    EXPECT_TRUE(lastFilter_.contains(QStringLiteral("*.kdb")));
    ASSERT_TRUE(fs::exists(dir_ / "verein.kdb"));
    EXPECT_EQ(QString::fromStdString(Db().DatabaseFileName()), Path("verein.kdb"));
    EXPECT_TRUE(Window().windowTitle().contains(QStringLiteral("verein.kdb")));
    EXPECT_TRUE(Db().HasDatabaseRights());  // who made it sets it up
    EXPECT_TRUE(Db().GetTables().Exists("KMDTA_Lastschriften"));
    EXPECT_TRUE(Db().GetTables().Exists("Adressen"));  // the add-on reads addresses there
    Picture(QStringLiteral("nach-neu"));

    // The creditor, as typed into the dialog.
    {
        hostapp::CreditorDialog creditor(*session_->App(), &Window());
        const std::pair<const char*, const char*> values[] = {
            {"Name", "Sportverein Neustadt e.V."},
            {"Kontoinhaber", "Sportverein Neustadt"},
            {"IBAN", "DE89 3704 0044 0532 0130 00"},
            {"SWIFTBIC", "COBADEFFXXX"},
            {"GlaeubigerID", "DE98ZZZ09999999999"}};
        for (const auto& [key, value] : values) {
            QLineEdit* edit = creditor.Field(QString::fromLatin1(key));
            ASSERT_NE(edit, nullptr) << key;
            QTest::keyClicks(edit, QString::fromUtf8(value));
        }
        ASSERT_TRUE(creditor.CanSave());
        ASSERT_TRUE(creditor.Save());
    }

    // Bank data: read and the folder entered in one step; the summary says where they went.
    nextFile_ = QString::fromStdString(blz.string());
    Window().BankDataAction()->trigger();
    const QString bankSummary = CloseSummary();
    EXPECT_TRUE(bankSummary.contains(Path("Bankdaten"))) << bankSummary.toStdString();
    EXPECT_TRUE(fs::exists(dir_ / "Bankdaten" / "BLZ.DAT"));
    ASSERT_TRUE(Db().GetProperties().Exists("KMSEPA_DataFolder"));
    EXPECT_EQ(Db().GetProperties().Item("KMSEPA_DataFolder").Value().ToText(), ".\\Bankdaten");

    // The members table, made in the dialog, then given two more fields.
    bool made = false;
    Window().tableDialogHook = [&](TableDialog& dialog) {
        Picture(QStringLiteral("neue-tabelle"), &dialog);
        dialog.NameEdit()->setText(QStringLiteral("Mitglieder"));
        dialog.DisplayEdit()->setText(QStringLiteral("Mitglieder des Vereins"));
        dialog.FieldTable()->item(0, 0)->setText(QStringLiteral("Mitgliedsnummer"));
        const char* fields[][2] = {{"Name", "text"},         {"Beitrag", "currency"},
                                   {"Kontoinhaber", "text"}, {"IBAN", "text"},
                                   {"BIC", "text"},          {"Mandat", "text"},
                                   {"Unterschrift", "date"}, {"LetzterEinzug", "date"}};
        for (const auto& [name, type] : fields)
            dialog.AddFieldRow(QString::fromLatin1(name), QString::fromLatin1(type));
        made = dialog.Apply();
        EXPECT_EQ(dialog.Problem(), QString());
        return made;
    };
    Window().NewTableAction()->trigger();
    ASSERT_TRUE(made);
    Window().tableDialogHook = [&](TableDialog& dialog) {
        dialog.TableBox()->setCurrentIndex(
            dialog.TableBox()->findText(QStringLiteral("Mitglieder")));
        EXPECT_EQ(dialog.FieldTable()->rowCount(), 10);  // 9 there, 1 empty for the new
        dialog.FieldTable()->item(9, 0)->setText(QStringLiteral("BeitragEingezogen"));
        dialog.AddFieldRow(QStringLiteral("Eintritt"), QStringLiteral("date"));
        Picture(QStringLiteral("felder-hinzufuegen"), &dialog);
        made = dialog.Apply();
        EXPECT_EQ(dialog.Problem(), QString());
        return made;
    };
    Window().AddFieldsAction()->trigger();
    ASSERT_TRUE(made);
    EXPECT_EQ(hostdb::FieldTypes(*session_->App(), "Mitglieder").size(), 11u);

    // Members from a CSV file dropped on the window: the import dialog opens with the file
    // and, by the file's name, the table.
    const fs::path csv = dir_ / "mitglieder.csv";
    std::ofstream(csv) << "Mitgliedsnummer;Name;Beitrag;Kontoinhaber;IBAN;BIC;Mandat;"
                          "Unterschrift\n"
                          "1;Berg;60,00;Olaf Berg;DE02120300000000202051;BYLADEM1001;M-1;"
                          "01.03.2024\n"
                          "2;Stein;1.200,00;Pia Stein;DE89370400440532013000;COBADEFFXXX;M-2;"
                          "15.04.2024\n";
    bool imported = false;
    Window().importDialogHook = [&](hostapp::ImportDialog& dialog) {
        EXPECT_EQ(dialog.TableBox()->currentText(), QStringLiteral("Mitglieder"));
        EXPECT_TRUE(dialog.CanImport()) << dialog.CheckText().toStdString();
        imported = dialog.Import();
        return imported;
    };
    EXPECT_FALSE(DragEnter(QString::fromStdString(blz.string())));  // only CSV files
    Drop(QString::fromStdString(csv.string()));
    ASSERT_TRUE(imported);
    CloseSummary();
    EXPECT_EQ(Db().GetTables().Item("Mitglieder")->RecordCount(), 2);

    // The table setting of the members: what an entry is made of.
    std::vector<std::string> f(debitlist::kSettingFields);
    f[debitlist::posTable] = "Mitglieder";
    f[debitlist::posZahler] = "Mitglieder->Kontoinhaber";
    f[debitlist::posKontonummer] = debitlist::kAdressenKontonummer;
    f[debitlist::posBLZ] = debitlist::kAdressenBLZ;
    f[debitlist::posBankname] = debitlist::kAdressenBankname;
    f[debitlist::posBetrag] = "Mitglieder->Beitrag";
    f[debitlist::posErsteZeile] = "\"Mitgliedsbeitrag\"";
    f[debitlist::posZweitZeile] = "\"Mitglied \" & Mitglieder->Mitgliedsnummer";
    f[debitlist::posConfirmationField] = "BeitragEingezogen";
    f[debitlist::posConfirmation] = "\"eingezogen\"";
    f[debitlist::posIBAN] = "Mitglieder->IBAN";
    f[debitlist::posBIC] = "Mitglieder->BIC";
    f[debitlist::posMandat] = "Mitglieder->Mandat";
    f[debitlist::posArt] = "\"CORE\"";
    f[debitlist::posTyp] = "\"RCUR\"";
    f[debitlist::posStatus] = "\"aktiv\"";
    f[debitlist::posUnterschrift] = "Mitglieder->Unterschrift";
    f[debitlist::posStartdatum] = "Mitglieder->Unterschrift";
    f[debitlist::posLetzteVerwendung] = "Mitglieder->LetzterEinzug";
    f[debitlist::posAusfuehrungsdatum] = "Date() + 7";
    Db().GetTables()
        .Item("Mitglieder")
        ->GetProperties()
        .Add(debitlist::kSettingProperty, host::Variant(debitlist::JoinTableSetting(f)));

    // Collect through the dialog, then the SEPA run.
    bool previewed = false;
    Window().collectDialogHook = [&](hostapp::CollectDialog& dialog) {
        const int i = dialog.TableBox()->findText(QStringLiteral("Mitglieder"));
        EXPECT_GE(i, 0);
        dialog.TableBox()->setCurrentIndex(i);
        previewed = dialog.Preview();
        return previewed;
    };
    Window().CollectAction()->trigger();
    ASSERT_TRUE(previewed);
    CloseSummary();
    ASSERT_EQ(Window().WaitingView()->model()->rowCount(), 2);

    Window().SepaDebitsAction()->trigger();
    const QString summary = CloseSummary();
    EXPECT_EQ(Window().WaitingView()->model()->rowCount(), 0) << summary.toStdString();
    for (const auto& m : ui_->messages) ADD_FAILURE() << m.title << ": " << m.text;
    auto* refused = Window().RefusedView()->model();
    for (int r = 0; r < refused->rowCount(); ++r)
        ADD_FAILURE() << "refused: "
                      << refused->data(refused->index(r, hostapp::DebitListModel::colReason))
                             .toString()
                             .toStdString();

    int files = 0;
    const std::regex format(R"(pain\.008\.\d{3}\.\d{2})");
    for (const auto& e :
         fs::recursive_directory_iterator(dir_ / "AddOns" / "KMDTA" / "Austauschdateien")) {
        if (e.path().extension() != ".xml") continue;
        ++files;
        const std::string text = paylib_test::ReadAll(e.path().string());
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, format)) << e.path();
        EXPECT_EQ(paylib_test::SchemaErrors(e.path().string(), m.str()), "") << e.path();
        EXPECT_NE(text.find("DE02120300000000202051"), std::string::npos);
        EXPECT_NE(text.find("Sportverein Neustadt"), std::string::npos);
    }
    EXPECT_EQ(files, 1);
}

// The program started on a file that is not there: it asks; no leaves nothing behind.
TEST_F(StartFromNothingTest, AMissingDatabaseIsCreatedOnlyWhenConfirmed) {
    for (const int answer : {host::answer::No, host::answer::Yes}) {
        const bool yes = answer == host::answer::Yes;
        ui_->QueueAnswer(answer);
        ui_->messages.clear();
        QString error;
        EXPECT_EQ(session_->Start(Path("neu.kdb"), error), yes);
        ASSERT_EQ(ui_->messages.size(), 1u);
        EXPECT_EQ(ui_->messages[0].flags & host::mb::ButtonMask, host::mb::YesNo);
        EXPECT_NE(ui_->messages[0].text.find(Path("neu.kdb").toStdString()), std::string::npos);
        EXPECT_EQ(fs::exists(dir_ / "neu.kdb"), yes);
        if (!yes) {
            EXPECT_TRUE(error.contains(QStringLiteral("nicht angelegt"))) << error.toStdString();
            EXPECT_EQ(session_->Window(), nullptr);
        }
    }
    EXPECT_TRUE(Db().GetTables().Exists("KMDTA_Lastschriften"));
    EXPECT_TRUE(Window().isVisible());
}

// Started on a database on a server: one that is there opens without a question, with its
// list; one that is not is neither asked about nor made.
TEST_F(StartFromNothingTest, ADatabaseOnAServerOpensWithoutAQuestion) {
    KMDTA_PG_DATABASE_OR_SKIP(server);
    hostdb::CreateDatabase(*server);
    QString error;
    ASSERT_TRUE(session_->Start(QString::fromStdString(*server), error)) << error.toStdString();
    EXPECT_TRUE(ui_->messages.empty());
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Rows(Window().WaitingView()), 0);

    const std::string missing =
        server->substr(0, server->find('?')) + "_fehlt" + server->substr(server->find('?'));
    hostapp::WindowSession other(false);
    EXPECT_FALSE(other.Start(QString::fromStdString(missing), error));
    EXPECT_TRUE(ui_->messages.empty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(other.Window(), nullptr);
}

// Open and the recent files: the window moves to the other database; a file that cannot be
// opened leaves it where it was; the list keeps at most eight files that still exist.
TEST_F(StartFromNothingTest, OpenAndRecentFilesSwitchTheWindow) {
    StartOn("a.kdb");
    hostdb::CreateDatabase((dir_ / "b.kdb").string());
    SwitchWith(Window().OpenDatabaseAction(), Path("b.kdb"));
    EXPECT_FALSE(lastSave_);
    EXPECT_TRUE(lastFilter_.contains(QStringLiteral("*.kdb")));
    EXPECT_EQ(QString::fromStdString(Db().DatabaseFileName()), Path("b.kdb"));
    EXPECT_TRUE(Window().windowTitle().contains(QStringLiteral("b.kdb")));
    Picture(QStringLiteral("nach-oeffnen"));

    // Not a database: a message, and the window stays on b.kdb.
    std::ofstream(dir_ / "kaputt.kdb") << "keine Datenbank";
    SwitchWith(Window().OpenDatabaseAction(), Path("kaputt.kdb"));
    EXPECT_EQ(QString::fromStdString(Db().DatabaseFileName()), Path("b.kdb"));
    ASSERT_FALSE(ui_->messages.empty());
    EXPECT_NE(ui_->messages.back().text.find("nicht geöffnet"), std::string::npos);

    // The recent menu names a.kdb (not the open b.kdb); choosing it goes back.
    QMenu* recent = Window().RecentMenu();
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_TRUE(recent->actions().front()->text().contains(QStringLiteral("a.kdb")));
    recent->actions().front()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(QString::fromStdString(Db().DatabaseFileName()), Path("a.kdb"));

    // Newest first, each once, at most eight, files that are gone left out.
    for (int i = 0; i < 10; ++i) {
        const std::string name = "f" + std::to_string(i) + ".kdb";
        std::ofstream(dir_ / name) << "";
        hostapp::RecentFiles::Add(Path(name));
    }
    hostapp::RecentFiles::Add(Path("f5.kdb"));
    fs::remove(dir_ / "f8.kdb");
    const QStringList files = hostapp::RecentFiles::Load();
    EXPECT_EQ(files, (QStringList{Path("f5.kdb"), Path("f9.kdb"), Path("f7.kdb"), Path("f6.kdb"),
                                  Path("f4.kdb"), Path("f3.kdb"), Path("f2.kdb")}));
    if (!qEnvironmentVariableIsEmpty("KMDTA_SCREENSHOT_DIR")) {
        for (QAction* menu : Window().menuBar()->actions())
            if (menu->menu() && menu->text() == QStringLiteral("&Datei")) {
                menu->menu()->popup(Window().mapToGlobal(QPoint(0, 20)));
                QApplication::processEvents();
                Picture(QStringLiteral("datei-menue"), menu->menu());
                menu->menu()->close();
            }
    }
}

// A table made in the window's dialog or by another program shows in the table lists
// without a restart; the dialog keeps what the host refuses with the reason.
TEST_F(StartFromNothingTest, TablesAddedMeanwhileShowInTheLists) {
    MakeSession(true);
    StartOn("a.kdb");
    int announced = 0;
    QObject::connect(&Window(), &MainWindow::CatalogueChanged, [&] { ++announced; });
    {
        auto other = hostdb::OpenApplication(Path("a.kdb").toStdString(), {true});
        hostdb::AddTable(*other, "Spenden", {{"Betrag", "currency", "0"}});
    }
    Window().CheckCatalogue();
    EXPECT_EQ(announced, 1);
    hostapp::ImportDialog import(*session_->App(), &Window());
    EXPECT_GE(import.TableBox()->findText(QStringLiteral("Spenden")), 0);

    // Refused by the host: the dialog stays open with the reason.
    session_->Window()->tableDialogHook = [&](TableDialog& dialog) {
        dialog.NameEdit()->setText(QStringLiteral("Spenden"));
        dialog.FieldTable()->item(0, 0)->setText(QStringLiteral("Betrag"));
        EXPECT_FALSE(dialog.Apply());
        EXPECT_TRUE(dialog.Problem().contains(QStringLiteral("existiert bereits")))
            << dialog.Problem().toStdString();
        dialog.NameEdit()->setText(QStringLiteral("Gaeste"));
        dialog.FieldTable()->item(0, 0)->setText(QStringLiteral("a b"));
        EXPECT_FALSE(dialog.Apply());
        EXPECT_FALSE(dialog.Problem().isEmpty());
        return false;
    };
    Window().NewTableAction()->trigger();
    EXPECT_FALSE(Db().GetTables().Exists("Gaeste"));
}

// Reading the bank data enters the folder only where the database names none yet; without
// database rights it cannot, and then writes nothing rather than data no run will find.
TEST_F(StartFromNothingTest, BankDataSetTheFolderOnlyWhereNoneIsNamed) {
    const fs::path blz = BundesbankFile();
    ASSERT_FALSE(blz.empty());
    const struct {
        bool rights;
        const char* named;  // nullptr: no property
        bool ok;
        const char* folder;
        const char* property;  // afterwards; nullptr: none
    } kCases[] = {
        {true, nullptr, true, "Bankdaten", ".\\Bankdaten"},
        {true, "", true, "Bankdaten", ".\\Bankdaten"},
        {true, "./Banken", true, "Banken", "./Banken"},
        {false, "./Banken", true, "Banken", "./Banken"},
        {false, nullptr, false, "Bankdaten", nullptr},
    };
    int n = 0;
    for (const auto& c : kCases) {
        const fs::path sub = dir_ / ("fall" + std::to_string(n++));
        fs::create_directories(sub);
        const std::string file = (sub / "v.kdb").string();
        hostdb::CreateDatabase(file);
        if (c.named)
            hostdb::OpenApplication(file, {true})
                ->GetDatabase()
                .GetProperties()
                .Add("KMSEPA_DataFolder", host::Variant(c.named));
        auto app = hostdb::OpenApplication(file, {c.rights});
        auto& db = app->GetDatabase();
        QString folder, error;
        EXPECT_EQ(hostapp::ImportBankDataAndSetFolder(db, QString::fromStdString(blz.string()),
                                                      folder, error),
                  c.ok)
            << n << " " << error.toStdString();
        EXPECT_EQ(folder, QString::fromStdString((sub / c.folder).string())) << n;
        EXPECT_EQ(fs::exists(sub / c.folder / "BLZ.DAT"), c.ok) << n;
        auto& props = db.GetProperties();
        if (c.property) {
            EXPECT_EQ(props.Item("KMSEPA_DataFolder").Value().ToText(), c.property) << n;
        } else {
            EXPECT_FALSE(props.Exists("KMSEPA_DataFolder")) << n;
        }
        if (!c.ok) {
            EXPECT_TRUE(error.contains(QStringLiteral("Datenbankrechte"))) << n;
        }
    }
}

}  // namespace
