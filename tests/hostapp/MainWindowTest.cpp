// The window end to end on the demo database: collect from two source tables through the
// collection dialog, run the SEPA direct debits, see the refused entries below with the
// bank's reason, correct one in place, run again, restore the last run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "demo/Demo.h"
#include "host/ScriptedUI.h"
#include "hostapp/BankDataImport.h"
#include "hostapp/CollectDialog.h"
#include "hostapp/CreditorDialog.h"
#include "hostapp/MainWindow.h"
#include "hostapp/TableBrowser.h"
#include "hostdb/HostDb.h"

namespace {

namespace fs = std::filesystem;
using hostapp::DebitListModel;

// The scripted front end, with a hook into the run's progress reports.
class RecordingUI : public host::ScriptedUI {
public:
    void Progress(const std::string& text) override {
        ScriptedUI::Progress(text);
        if (onProgress) onProgress();
    }
    std::function<void()> onProgress;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kmdta-hostapp-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        kmdta::demo::DemoOptions options;
        options.dir = dir_.string();
        const std::string file = kmdta::demo::CreateDemo(options);
        auto scripted = std::make_unique<RecordingUI>();
        ui_ = scripted.get();
        previous_ = host::SetUI(std::move(scripted));
        hostdb::OpenOptions open;
        open.databaseRights = true;  // the creditor's data needs them
        app_ = hostdb::OpenApplication(file, open);
        window_ = std::make_unique<hostapp::MainWindow>(*app_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override {
        window_.reset();
        app_.reset();
        host::SetUI(std::move(previous_));
        fs::remove_all(dir_);
    }

    // Collects from `table` through the dialog as a person fills it.
    void CollectFrom(const QString& table, const QString& filter = {}) {
        bool previewed = false;
        window_->collectDialogHook = [&](hostapp::CollectDialog& dialog) {
            const int i = dialog.TableBox()->findText(table);
            EXPECT_GE(i, 0) << table.toStdString();
            dialog.TableBox()->setCurrentIndex(i);
            dialog.SetFilter(filter);
            previewed = dialog.Preview();
            return previewed;
        };
        window_->CollectAction()->trigger();
        EXPECT_TRUE(previewed) << table.toStdString();
        CloseSummary();
    }

    // The text of the summary dialog the last command left open; closes it.
    QString CloseSummary() {
        QMessageBox* box = window_->SummaryBox();
        EXPECT_NE(box, nullptr);
        if (!box) return {};
        const QString text = box->text();
        box->close();
        QApplication::processEvents();
        return text;
    }

    int Waiting() const { return window_->WaitingView()->model()->rowCount(); }
    int Refused() const { return window_->RefusedView()->model()->rowCount(); }
    QString RefusedCell(int row, int column) const {
        auto* m = window_->RefusedView()->model();
        return m->data(m->index(row, column)).toString();
    }

    fs::path dir_;
    RecordingUI* ui_ = nullptr;
    std::unique_ptr<host::UserInteraction> previous_;
    std::unique_ptr<host::Application> app_;
    std::unique_ptr<hostapp::MainWindow> window_;
};

TEST_F(MainWindowTest, CollectRunCorrectRunAgainAndRestore) {
    const int dtausEntries = Waiting();  // the demo's legacy entries
    // Rechnungen reads Adressen: the dialog links it by the field AdresseOid by itself.
    CollectFrom(QStringLiteral("Mitglieder"));
    CollectFrom(QStringLiteral("Rechnungen"), QStringLiteral("Rechnungen->AdresseOid <> \"\""));
    const int collected = Waiting() - dtausEntries;
    ASSERT_GT(collected, 0);
    EXPECT_EQ(Refused(), 0);
    EXPECT_TRUE(window_->WaitingTotals()->text().contains(QStringLiteral("Lastschriften: ")));

    // While the run goes, its progress shows in the window and no second run can start.
    int progressReports = 0;
    ui_->onProgress = [&] {
        ++progressReports;
        EXPECT_FALSE(window_->SepaDebitsAction()->isEnabled());
        EXPECT_FALSE(window_->CollectAction()->isEnabled());
        window_->SepaDebitsAction()->trigger();  // a second start is ignored
    };
    window_->SepaDebitsAction()->trigger();
    ui_->onProgress = nullptr;
    EXPECT_GT(progressReports, 0);
    EXPECT_TRUE(window_->SepaDebitsAction()->isEnabled());
    const QString summary = CloseSummary();
    EXPECT_TRUE(summary.contains(QStringLiteral("Austauschdateien erstellt")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("verbleiben im unteren Bereich")))
        << summary.toStdString();
    EXPECT_TRUE(fs::exists(dir_ / "AddOns/KMDTA/Austauschdateien"));

    // Below: the refused entries, each with the reason from the bank's checks.
    const int refused = Refused();
    ASSERT_GT(refused, 0);
    EXPECT_EQ(Waiting(), dtausEntries);
    int badBic = -1;
    for (int r = 0; r < refused; ++r) {
        EXPECT_FALSE(RefusedCell(r, DebitListModel::colReason).isEmpty()) << r;
        if (RefusedCell(r, DebitListModel::colBic) == QStringLiteral("PBNKDEF")) badBic = r;
    }
    ASSERT_GE(badBic, 0);

    // Correct the BIC in place, as a double click and typing would.
    auto* m = window_->RefusedView()->model();
    ASSERT_TRUE(m->flags(m->index(badBic, DebitListModel::colBic)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(badBic, DebitListModel::colAmount)) & Qt::ItemIsEditable);
    ASSERT_TRUE(
        m->setData(m->index(badBic, DebitListModel::colBic), QStringLiteral("PBNKDEFFXXX")));
    QApplication::processEvents();
    EXPECT_EQ(Refused(), refused - 1);
    EXPECT_EQ(Waiting(), dtausEntries + 1);

    window_->SepaDebitsAction()->trigger();
    const QString second = CloseSummary();
    EXPECT_TRUE(second.contains(QStringLiteral("Es wurden 1 Austauschdateien erstellt")))
        << second.toStdString();
    EXPECT_EQ(Waiting(), dtausEntries);
    EXPECT_EQ(Refused(), refused - 1);

    // Restoring is refused while the list holds entries, and the window says so.
    ui_->SetFallback(host::answer::Yes);
    window_->RecoverSepaAction()->trigger();
    EXPECT_TRUE(CloseSummary().contains(QStringLiteral("ohne Ergebnis")));
    EXPECT_EQ(Waiting(), dtausEntries);

    // Remove what is left (through SaveDebitEntries), then restore: the corrected entry of
    // the last run is back in the list above.
    for (QTableView* view : {window_->WaitingView(), window_->RefusedView()}) view->selectAll();
    window_->RemoveAction()->trigger();
    EXPECT_EQ(Waiting() + Refused(), 0);
    window_->RecoverSepaAction()->trigger();
    const QString restored = CloseSummary();
    std::string messages;
    for (const auto& message : ui_->messages) messages += message.text + "\n";
    EXPECT_EQ(Waiting(), 1) << restored.toStdString() << "\n" << messages;
}

// The other tables, read-only with a filter; a filter that does not compile is shown.
TEST_F(MainWindowTest, TablesAreBrowsedWithAFilter) {
    hostapp::TableBrowser browser(app_->GetDatabase(), window_.get());
    browser.TableBox()->setCurrentIndex(browser.TableBox()->findText(QStringLiteral("Mitglieder")));
    const int all = browser.View()->model()->rowCount();
    ASSERT_GT(all, 1);
    browser.FilterEdit()->setText(QStringLiteral("Mitglieder->Beitrag > 50"));
    browser.Refresh();
    EXPECT_GE(browser.View()->model()->rowCount(), 1);
    EXPECT_LT(browser.View()->model()->rowCount(), all);

    browser.FilterEdit()->setText(QStringLiteral("Mitglieder->GibtEsNicht > "));
    browser.Refresh();
    EXPECT_TRUE(
        browser.StatusLabel()->text().startsWith(QStringLiteral("Der Filter ist ungültig")));
}

// The creditor's data: checked as typed, saved only when every value passes.
TEST_F(MainWindowTest, CreditorDataIsCheckedAsTyped) {
    hostapp::CreditorDialog dialog(*app_, window_.get());
    ASSERT_TRUE(dialog.CanSave());  // the demo's data is valid
    const struct {
        const char* key;
        const char* value;
        bool valid;
    } kCases[] = {
        {"IBAN", "DE89 3704 0044 0532 0130 01", false},  // check digits do not match
        {"IBAN", "de89 3704 0044 0532 0130 00", true},
        {"SWIFTBIC", "COBADEF", false},
        {"SWIFTBIC", "COBADEFFXXX", true},
        {"GlaeubigerID", "DE98ZZZ09999999998", false},
        {"GlaeubigerID", "DE98ZZZ09999999999", true},
        {"Name", "  ", false},
        {"Name", "Musikverein Neustadt", true},
    };
    for (const auto& c : kCases) {
        QLineEdit* edit = dialog.Field(QString::fromLatin1(c.key));
        ASSERT_NE(edit, nullptr) << c.key;
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(c.value));
        EXPECT_EQ(dialog.CanSave(), c.valid) << c.key << " " << c.value;
    }
    ASSERT_TRUE(dialog.Save());
    EXPECT_EQ(hostdb::CompanyData(*app_, "IBAN").value_or(""), "DE89370400440532013000");
    EXPECT_EQ(hostdb::CompanyData(*app_, "Name").value_or(""), "Musikverein Neustadt");
}

// Where the bank data go: the folder of KMSEPA_DataFolder, a relative one below the
// database's folder. A source that cannot be read writes nothing and says why.
TEST_F(MainWindowTest, BankDataGoToTheFolderTheDatabaseNames) {
    auto& db = app_->GetDatabase();
    auto& property = db.GetProperties().Item("KMSEPA_DataFolder");
    const QString base = QString::fromStdString(dir_.string());
    const struct {
        const char* value;
        QString folder;
    } kCases[] = {
        {".\\Bankdaten", base + QStringLiteral("/Bankdaten")},
        {"./Banken/DAT/", base + QStringLiteral("/Banken/DAT")},
        {"/srv/bankdaten", QStringLiteral("/srv/bankdaten")},
        {"", base + QStringLiteral("/Bankdaten")},
    };
    for (const auto& c : kCases) {
        property.SetValue(host::Variant(c.value));
        EXPECT_EQ(hostapp::BankDataFolder(db), c.folder) << c.value;
    }
    property.SetValue(host::Variant("./Neu"));
    QString error;
    EXPECT_FALSE(hostapp::ImportBankData(db, base + QStringLiteral("/fehlt.txt"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(fs::exists(dir_ / "Neu" / "BLZ.DAT"));
}

}  // namespace
