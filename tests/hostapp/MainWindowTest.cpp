// The window end to end on the demo database: collect from two source tables through the
// collection dialog, run the SEPA direct debits, see the refused entries below with the
// bank's reason, correct one in place and one in the entry dialog, run again (both are sent),
// restore the last run. Entries added, edited and removed by hand, and a file imported.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "WindowFixture.h"
#include "hostapp/BankDataImport.h"
#include "hostapp/CreditorDialog.h"
#include "hostapp/EntryDialog.h"
#include "hostapp/ImportDialog.h"
#include "hostapp/SourceWriteBack.h"
#include "hostapp/TableBrowser.h"
#include "support/Clock.h"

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

class MainWindowTest : public hostapp::test::WindowFixture {
protected:
    MainWindowTest() : WindowFixture("hostapp") {}
    void SetUp() override {
        WindowFixture::SetUp();
        ui_ = UseScriptedUI<RecordingUI>();
        if (!OpenDemo(-1, engine_)) GTEST_SKIP() << kmdta::test::PgUnavailableReason();
        ShowWindow().writeBackHook = [](const hostapp::WriteBackPlan&) { return false; };
    }

    int Waiting() const { return Rows(window_->WaitingView()); }
    int Refused() const { return Rows(window_->RefusedView()); }
    QString RefusedCell(int row, int column) const {
        return Cell(window_->RefusedView(), row, column);
    }
    // Opens the entry dialog on `row` of `view` as a double click would, and lets `fill`
    // change it; returns whether the dialog could be saved.
    bool EditRow(QTableView* view, int row,
                 const std::function<void(hostapp::EntryDialog&)>& fill) {
        bool saved = false;
        window_->entryDialogHook = [&](hostapp::EntryDialog& dialog) {
            fill(dialog);
            saved = dialog.CanSave();
            return true;
        };
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, DebitListModel::colAmount));
        window_->EditAction()->trigger();
        window_->entryDialogHook = nullptr;
        return saved;
    }
    static void Type(QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    std::string Messages() const {
        std::string all;
        for (const auto& message : ui_->messages) all += message.title + ": " + message.text + "\n";
        return all;
    }

    RecordingUI* ui_ = nullptr;
    kmdta::test::Engine engine_ = kmdta::test::Engine::SQLite;
};

// The same on each engine: where the window's list and its entries are what a test is about.
class MainWindowEngineTest : public MainWindowTest,
                             public ::testing::WithParamInterface<kmdta::test::Engine> {
protected:
    MainWindowEngineTest() { engine_ = GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Engines, MainWindowEngineTest, kmdta::test::kAllEngines,
                         kmdta::test::EngineName);

TEST_F(MainWindowTest, CollectRunCorrectRunAgainAndRestore) {
    const int dtausEntries = Waiting();  // the demo's legacy entries
    // Rechnungen reads Adressen: the dialog links it by the field AdresseOid by itself.
    CollectFrom(QStringLiteral("Mitglieder"));
    CollectFrom(QStringLiteral("Rechnungen"), QStringLiteral("Rechnungen->AdresseOid <> \"\""));
    const int collected = Waiting() - dtausEntries;
    ASSERT_GT(collected, 0);
    EXPECT_EQ(Refused(), 0);
    EXPECT_TRUE(window_->WaitingTotals()->text().contains(QStringLiteral("Lastschriften: ")));

    // While the run goes, its progress counts in the window (file and entry) and no second
    // run or change of the list can start.
    int progressReports = 0;
    ui_->onProgress = [&] {
        ++progressReports;
        for (QAction* a : {window_->SepaDebitsAction(), window_->CollectAction(),
                           window_->AddAction(), window_->ImportAction()})
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        const QProgressBar* bar = window_->ProgressBar();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_GT(bar->value(), 0);
        EXPECT_LE(bar->value(), bar->maximum());
        const QString at = window_->StatusText()->text();
        EXPECT_TRUE(at.startsWith(QStringLiteral("Datei ")) &&
                    at.contains(QStringLiteral(".xml – Eintrag ")))
            << at.toStdString();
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
    // A value that fails its check is not stored, and the window says why.
    EXPECT_FALSE(m->setData(m->index(badBic, DebitListModel::colBic), QStringLiteral("PBNK")));
    ASSERT_FALSE(ui_->messages.empty());
    EXPECT_EQ(ui_->messages.back().title, "Korrektur nicht gespeichert");
    EXPECT_EQ(Refused(), refused);
    ASSERT_TRUE(
        m->setData(m->index(badBic, DebitListModel::colBic), QStringLiteral("PBNKDEFFXXX")));
    QApplication::processEvents();
    EXPECT_EQ(Refused(), refused - 1);
    EXPECT_EQ(Waiting(), dtausEntries + 1);

    // The member without mandate: the entry dialog shows the bank's reason; the mandate is
    // typed in and saved, and the entry moves up.
    const int noMandate = RowOf(window_->RefusedView(), QStringLiteral("Haas"));
    ASSERT_GE(noMandate, 0);
    EXPECT_TRUE(EditRow(window_->RefusedView(), noMandate, [](hostapp::EntryDialog& dialog) {
        Type(dialog.Field(QStringLiteral("Mandat")), QStringLiteral("MV-M-006"));
    })) << Messages();
    EXPECT_EQ(Refused(), refused - 2) << Messages();
    EXPECT_EQ(Waiting(), dtausEntries + 2);

    window_->SepaDebitsAction()->trigger();
    const QString second = CloseSummary();
    EXPECT_TRUE(second.contains(QStringLiteral("Austauschdateien erstellt")))
        << second.toStdString();
    EXPECT_EQ(Waiting(), dtausEntries) << second.toStdString();
    EXPECT_EQ(Refused(), refused - 2);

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
    EXPECT_EQ(Waiting(), 2) << restored.toStdString() << "\n" << messages;
}

// Entries added, edited and removed by hand are saved through SaveDebitEntries with the
// SEPA values the host writes; an entry typed in by hand is sent like a collected one.
TEST_P(MainWindowEngineTest, EntriesAddedEditedAndRemovedByHand) {
    auto& db = app_->GetDatabase();
    const int before = Waiting();
    const auto addEntry = [](hostapp::EntryDialog& dialog) {
        Type(dialog.Field(QStringLiteral("ZAHLER")), QStringLiteral("Ute Sommer"));
        Type(dialog.Field(QStringLiteral("IBAN")), QStringLiteral("DE89 3704 0044 0532 0130 00"));
        Type(dialog.Field(QStringLiteral("SWIFTBIC")), QStringLiteral("COBADEFFXXX"));
        Type(dialog.Field(QStringLiteral("BETRAG")), QStringLiteral("1.234,50"));
        Type(dialog.Field(QStringLiteral("ERSTZEILE")), QStringLiteral("Spende Jugendarbeit"));
        Type(dialog.Field(QStringLiteral("Mandat")), QStringLiteral("MV-S-001"));
        dialog.DueDateEdit()->setDate(QDate::currentDate().addDays(7));
        dialog.SignedEdit()->setDate(QDate(2023, 3, 1));
        return dialog.CanSave();
    };
    window_->entryDialogHook = addEntry;
    window_->AddAction()->trigger();
    ASSERT_EQ(Waiting(), before + 1) << Messages();
    const int row = RowOf(window_->WaitingView(), QStringLiteral("Ute Sommer"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(Cell(window_->WaitingView(), row, DebitListModel::colAmount),
              QStringLiteral("1.234,50 €"));
    const std::string oid = OidOf(window_->WaitingView(), row);
    hostapp::DebitEntry stored = hostapp::LoadEntry(db, oid);
    EXPECT_EQ(stored.iban, "DE89370400440532013000");
    EXPECT_EQ(stored.instrument, "L");
    EXPECT_EQ(stored.sequence, "E");
    EXPECT_EQ(stored.mandate, "MV-S-001");
    EXPECT_EQ(stored.currency, "EUR");
    ASSERT_TRUE(stored.signedOn.has_value());
    EXPECT_EQ(stored.signedOn->Format("dd.MM.yyyy"), "01.03.2023");
    EXPECT_GE(stored.dupCheck.size(), 38u);

    // Edited: stored anew with the changed amount, the duplicate-check key's record kept.
    EXPECT_TRUE(EditRow(window_->WaitingView(), row, [](hostapp::EntryDialog& dialog) {
        Type(dialog.Field(QStringLiteral("BETRAG")), QStringLiteral("25"));
    }));
    EXPECT_EQ(Waiting(), before + 1);
    const int edited = RowOf(window_->WaitingView(), QStringLiteral("Ute Sommer"));
    ASSERT_GE(edited, 0);
    EXPECT_EQ(Cell(window_->WaitingView(), edited, DebitListModel::colAmount),
              QStringLiteral("25,00 €"));
    EXPECT_FALSE(db.GetTables().Item(hostapp::kDebitListTable)->FindOid(oid));
    const std::string editedOid = OidOf(window_->WaitingView(), edited);
    EXPECT_EQ(hostapp::LoadEntry(db, editedOid).dupCheck.substr(0, 38),
              stored.dupCheck.substr(0, 38));

    // Sent with the other direct debits, without an error for its missing mandate record.
    window_->SepaDebitsAction()->trigger();
    CloseSummary();
    EXPECT_EQ(RowOf(window_->WaitingView(), QStringLiteral("Ute Sommer")), -1) << Messages();
    EXPECT_EQ(RowOf(window_->RefusedView(), QStringLiteral("Ute Sommer")), -1);
    for (const auto& message : ui_->messages)
        EXPECT_EQ(message.title.find("Fehler"), std::string::npos) << Messages();

    // Removed: asked first; No keeps the entries, Yes removes them.
    window_->entryDialogHook = addEntry;
    window_->AddAction()->trigger();
    window_->entryDialogHook = nullptr;
    ASSERT_GE(RowOf(window_->WaitingView(), QStringLiteral("Ute Sommer")), 0);
    const int all = Waiting() + Refused();
    window_->WaitingView()->selectRow(RowOf(window_->WaitingView(), QStringLiteral("Ute Sommer")));
    ui_->SetFallback(host::answer::No);
    window_->RemoveAction()->trigger();
    EXPECT_EQ(Waiting() + Refused(), all);
    ui_->SetFallback(host::answer::Yes);
    window_->WaitingView()->selectRow(RowOf(window_->WaitingView(), QStringLiteral("Ute Sommer")));
    window_->RemoveAction()->trigger();
    EXPECT_EQ(Waiting() + Refused(), all - 1);
    EXPECT_EQ(RowOf(window_->WaitingView(), QStringLiteral("Ute Sommer")), -1);
}

// The entry dialog checks as typed: what a person types wrong keeps "Speichern" disabled.
TEST_F(MainWindowTest, EntryDialogChecksAsTyped) {
    hostapp::DebitEntry valid;
    valid.payer = "Ute Sommer";
    valid.iban = "DE89370400440532013000";
    valid.bic = "COBADEFFXXX";
    valid.cents = 1000;
    valid.mandate = "MV-S-001";
    const struct {
        const char* field;
        const char* value;
        bool transfer;
        bool valid;
    } kCases[] = {
        {"IBAN", "DE89 3704 0044 0532 0130 01", false, false},  // check digits do not match
        {"IBAN", "de89 3704 0044 0532 0130 00", false, true},
        {"SWIFTBIC", "COBADEF", false, false},
        {"BETRAG", "zwanzig", false, false},
        {"BETRAG", "0", false, false},
        {"BETRAG", "12,345", false, false},  // a fraction of a cent
        {"BETRAG", "12,3", false, true},
        {"ZAHLER", " ", false, false},
        {"Mandat", "", false, false},
        {"Mandat", "", true, true},  // a credit transfer has no mandate
    };
    for (const auto& c : kCases) {
        hostapp::EntryDialog dialog(valid, QString(), window_.get());
        ASSERT_TRUE(dialog.CanSave());
        dialog.InstrumentBox()->setCurrentIndex(c.transfer ? 1 : 0);
        Type(dialog.Field(QString::fromLatin1(c.field)), QString::fromUtf8(c.value));
        EXPECT_EQ(dialog.CanSave(), c.valid) << c.field << " '" << c.value << "'";
    }
    hostapp::EntryDialog dialog(valid, QString(), window_.get());
    Type(dialog.Field(QStringLiteral("BETRAG")), QStringLiteral("1.234,5"));
    EXPECT_EQ(dialog.Entry().cents, 123450);
}

// Each sequence type an entry can have is offered and kept as its code; a code the dialog does
// not know shows the first debit.
TEST_F(MainWindowTest, EntryDialogKeepsEverySequenceType) {
    const struct {
        const char* stored;
        const char* kept;
    } kCases[] = {{"E", "E"}, {"f", "F"}, {"O", "O"}, {"l", "L"}, {"X", "E"}};
    for (const auto& c : kCases) {
        hostapp::DebitEntry entry;
        entry.sequence = c.stored;
        hostapp::EntryDialog dialog(entry, QString(), window_.get());
        EXPECT_EQ(dialog.Entry().sequence, c.kept) << c.stored;
    }
    hostapp::EntryDialog dialog(hostapp::DebitEntry{}, QString(), window_.get());
    EXPECT_EQ(dialog.SequenceBox()->count(), 4);
}

// A new entry is proposed the first day a debit entered today can be due on; an entry that
// has a due date keeps it.
TEST_F(MainWindowTest, EntryDialogProposesTheNextPossibleDueDate) {
    const struct {
        const char* now;
        QDate proposed;
    } kCases[] = {
        {"2024-03-05T14:07:09", QDate(2024, 3, 6)},  // a Tuesday: the next day
        {"2024-03-29T09:00:00", QDate(2024, 4, 3)},  // Good Friday, then Easter Monday
        {"2024-12-24T09:00:00", QDate(2024, 12, 27)},
    };
    for (const auto& c : kCases) {
        const kmdta::test::FixedClock clock(c.now);
        hostapp::EntryDialog dialog(hostapp::DebitEntry{}, QString(), window_.get());
        EXPECT_EQ(dialog.DueDateEdit()->date(), c.proposed) << c.now;
    }
    hostapp::DebitEntry dated;
    dated.dueDate = host::Date::FromParts(2024, 3, 5);
    hostapp::EntryDialog dialog(dated, QString(), window_.get());
    EXPECT_EQ(dialog.DueDateEdit()->date(), QDate(2024, 3, 5));
}

// Importing a file: the mapping by the header (changeable), the rows that would be refused
// with their reason, nothing stored by the check; OK imports all rows.
TEST_F(MainWindowTest, FileImportShowsMappingAndRefusedRows) {
    auto& db = app_->GetDatabase();
    const long members = db.GetTables().Item("Mitglieder")->RecordCount();
    const fs::path csv = dir_ / "neu.csv";
    auto write = [&](const char* text) { std::ofstream(csv, std::ios::binary) << text; };
    write("Name;Vorname;Beitrag;Notiz\nBerg;Olaf;60,00;neu\nStein;Pia;zwölf;neu\n");

    hostapp::ImportDialog dialog(*app_, window_.get());
    dialog.TableBox()->setCurrentIndex(dialog.TableBox()->findText(QStringLiteral("Mitglieder")));
    // A column without field of that name is left out at first; the check then refuses the
    // row whose amount is none.
    ASSERT_TRUE(dialog.LoadFile(QString::fromStdString(csv.string())));
    ASSERT_EQ(dialog.MappingTable()->rowCount(), 4);
    EXPECT_EQ(dialog.FieldBox(2)->currentText(), QStringLiteral("Beitrag"));
    EXPECT_TRUE(dialog.FieldBox(3)->currentData().toString().isEmpty());
    EXPECT_FALSE(dialog.CanImport());
    ASSERT_EQ(dialog.Refused().size(), 1u) << dialog.CheckText().toStdString();
    EXPECT_TRUE(dialog.CheckText().contains(QStringLiteral("Zeile 3")))
        << dialog.CheckText().toStdString();
    EXPECT_TRUE(dialog.CheckText().contains(QStringLiteral("Beitrag")));
    EXPECT_EQ(db.GetTables().Item("Mitglieder")->RecordCount(), members);

    // Leaving the amount out lets every row pass; the window imports on OK.
    dialog.FieldBox(2)->setCurrentIndex(0);
    EXPECT_TRUE(dialog.CanImport()) << dialog.CheckText().toStdString();
    EXPECT_EQ(db.GetTables().Item("Mitglieder")->RecordCount(), members);

    window_->importDialogHook = [&](hostapp::ImportDialog& shown) {
        shown.TableBox()->setCurrentIndex(shown.TableBox()->findText(QStringLiteral("Mitglieder")));
        // A column whose name has letters beyond ASCII, mapped by hand.
        write(
            "Name;Vorname;Beitrag;Überweisender\nBerg;Olaf;60,00;O. Berg\nStein;Pia;1.200,00;P. "
            "Stein\n");
        if (!shown.LoadFile(QString::fromStdString(csv.string()))) return false;
        shown.FieldBox(3)->setCurrentIndex(
            shown.FieldBox(3)->findText(QStringLiteral("Kontoinhaber")));
        return shown.Import();
    };
    window_->ImportAction()->trigger();
    EXPECT_TRUE(
        CloseSummary().contains(QStringLiteral("2 Zeilen in die Tabelle Mitglieder importiert")));
    EXPECT_EQ(db.GetTables().Item("Mitglieder")->RecordCount(), members + 2);
    // The backup and the archive are written by the runs only.
    EXPECT_EQ(dialog.TableBox()->findText(QStringLiteral("KMDTA_LastschriftenArchiv")), -1);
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

// A list longer than the page an area reads on opening: the rows beyond it come in the same
// order, the totals count every entry, and after another sort the entry a view is on, far down
// the list, is still the current one.
class LongListTest : public hostapp::test::WindowFixture,
                     public ::testing::WithParamInterface<kmdta::test::Engine> {
protected:
    LongListTest() : WindowFixture("hostapp-long") {}
    void SetUp() override {
        WindowFixture::SetUp();
        UseScriptedUI();
        if (!OpenDemo(300, GetParam())) GTEST_SKIP() << kmdta::test::PgUnavailableReason();
        ShowWindow();
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, LongListTest, kmdta::test::kAllEngines, kmdta::test::EngineName);

TEST_P(LongListTest, RowsBeyondTheFirstPageKeepOrderAndPlace) {
    QTableView* view = window_->WaitingView();
    QAbstractItemModel* m = view->model();
    ASSERT_EQ(m->rowCount(), 303);  // and the demo's three DTAUS entries
    EXPECT_TRUE(window_->WaitingTotals()->text().contains(QStringLiteral("Lastschriften: 300 ")))
        << window_->WaitingTotals()->text().toStdString();
    const auto cents = [&](int row) {
        return Cell(view, row, DebitListModel::colAmount)
            .remove(QRegularExpression("[^0-9-]"))
            .toLongLong();
    };
    // Payers without regard to the case of A to Z, as the list sorts them.
    const auto payer = [&](int row) {
        QByteArray key = Cell(view, row, DebitListModel::colPayer).toUtf8();
        for (char& c : key)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return key;
    };
    for (int r = 1; r < m->rowCount(); ++r) ASSERT_LE(payer(r - 1), payer(r)) << r;
    view->setCurrentIndex(m->index(250, DebitListModel::colPayer));
    const QString oid = m->index(250, 0).data(DebitListModel::OidRole).toString();
    view->sortByColumn(DebitListModel::colAmount, Qt::DescendingOrder);
    for (int r = 1; r < m->rowCount(); ++r) ASSERT_GE(cents(r - 1), cents(r)) << r;
    ASSERT_TRUE(view->currentIndex().isValid());
    EXPECT_EQ(view->currentIndex().data(DebitListModel::OidRole).toString(), oid);
}

}  // namespace
