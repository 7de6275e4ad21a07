// The host's desktop window over one host database: the debit list in two areas (waiting
// entries above, refused entries below with the bank's reason), and the add-on's commands in
// a menu and a tool bar. The window is host code: it reaches the add-on only through the
// methods of CKMDTA, as the host program does.
#pragma once

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <memory>

#include "CollectSummary.h"
#include "DebitListModel.h"
#include "EntryStore.h"
#include "entry/CKMDTA.h"
#include "host/Host.h"
#include "host/UserInteraction.h"

namespace hostapp {

struct WriteBackPlan;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(host::Application& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The commands, by name, for the menu, the tool bar, the keyboard and tests.
    QAction* CollectAction() const { return actCollect_; }
    QAction* SepaDebitsAction() const { return actSepaDebits_; }
    QAction* PrenotifyAction() const { return actPrenotify_; }
    QAction* SepaTransfersAction() const { return actSepaTransfers_; }
    QAction* RecoverSepaAction() const { return actRecoverSepa_; }
    QAction* RecoverSepaTransfersAction() const { return actRecoverSepaTransfers_; }
    QAction* DtausAction() const { return actDtaus_; }
    QAction* RecoverDtausAction() const { return actRecoverDtaus_; }
    QAction* SettingsAction() const { return actSettings_; }
    QAction* AddAction() const { return actAdd_; }
    QAction* EditAction() const { return actEdit_; }
    QAction* RemoveAction() const { return actRemove_; }
    QAction* ImportAction() const { return actImport_; }
    QAction* BrowseAction() const { return actBrowse_; }

    QTableView* WaitingView() const { return waitingView_; }
    QTableView* RefusedView() const { return refusedView_; }
    QLabel* WaitingTotals() const { return waitingTotals_; }
    QLabel* RefusedTotals() const { return refusedTotals_; }
    DebitListModel& Model() { return *model_; }
    QProgressBar* ProgressBar() const { return progress_; }
    QLabel* StatusText() const { return statusText_; }

    // The summary dialog of the last run (not modal for the window's own event loop); null
    // before the first run.
    QMessageBox* SummaryBox() const { return summaryBox_; }

    // The collection step with the dialog's choice; tests set this hook to fill the dialog
    // instead of a person (it returns whether to go on, like exec()).
    std::function<bool(class CollectDialog&)> collectDialogHook;
    // The same for the entry dialog (adding and editing) and the import dialog.
    std::function<bool(class EntryDialog&)> entryDialogHook;
    std::function<bool(class ImportDialog&)> importDialogHook;

    // Reads the debit list again.
    void Reload();
    // The folder below the database where the runs put exchange files, notes and backups.
    QString AddonFolder() const;

private:
    void BuildActions();
    void BuildAreas();
    void Collect();
    // Runs `call` with the window locked against a second run, then shows `summary`.
    void RunAddon(const QString& title, const std::function<QString()>& call);
    void ShowSummary(const QString& title, const QString& text, bool failed);
    void AddEntry();
    // Opens the entry dialog on the current entry of the view that has the focus.
    void EditCurrent();
    // A copy of the entry: the dialog's work may read the list again.
    void EditEntry(DebitRow row);
    // Saves added, edited or removed entries through SaveDebitEntries; false when nothing
    // was stored (the reason has been shown).
    bool Store(const EntryChanges& changes);
    void RemoveSelected();
    // Opens the import dialog; with `file` that file is chosen already.
    void ImportFile(const QString& file = {});
    // The run is at entry `done` of `total`, writing `file`.
    void ShowCount(const QString& file, long done, long total);
    void ImportBankDataFile();
    void SetRunning(bool running);
    // The accompanying notes (HTML) the last run wrote, to be opened in the browser.
    QStringList NotesSince(const QDateTime& start) const;

    host::Application& app_;
    kmdta::CKMDTA addon_;
    bool running_ = false;
    QDateTime runStarted_;  // invalid after a step that writes no notes
    std::unique_ptr<host::UserInteraction> previousUi_;

    DebitListModel* model_ = nullptr;
    DebitAreaFilter* waiting_ = nullptr;
    DebitAreaFilter* refused_ = nullptr;
    QTableView* waitingView_ = nullptr;
    QTableView* refusedView_ = nullptr;
    QTableView* lastView_ = nullptr;  // the area whose current entry changed last
    QLabel* waitingTotals_ = nullptr;
    QLabel* refusedTotals_ = nullptr;
    QLabel* statusText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPointer<QMessageBox> summaryBox_;

    QAction* actCollect_ = nullptr;
    QAction* actSepaDebits_ = nullptr;
    QAction* actPrenotify_ = nullptr;  // MainWindowPrenotify.cpp
    void BuildPrenotifyAction(QMenu* sepaMenu);
    QAction* actSepaTransfers_ = nullptr;
    QAction* actRecoverSepa_ = nullptr;
    QAction* actRecoverSepaTransfers_ = nullptr;
    QAction* actDtaus_ = nullptr;
    QAction* actRecoverDtaus_ = nullptr;
    QAction* actSettings_ = nullptr;
    QAction* actAdd_ = nullptr;
    QAction* actEdit_ = nullptr;
    QAction* actRemove_ = nullptr;
    QAction* actImport_ = nullptr;
    QAction* actReload_ = nullptr;
    QAction* actOpenFolder_ = nullptr;
    QAction* actBrowse_ = nullptr;
    QAction* actCreditor_ = nullptr;
    QAction* actBankData_ = nullptr;
    QAction* actQuit_ = nullptr;

    friend class WindowProgress;

    // ---- keyboard, run services and feedback (MainWindowKeys.cpp, MainWindowFeedback.cpp) ----
public:
    // The program's preparation of a run on the window's database: the spreadsheet engine and
    // the post-run dialog of the DTAUS run. `kmdta gui` sets it (as the `dtaus` command
    // installs them); it is called before every command of the add-on.
    std::function<void(host::Database&)> prepareRun;
    QAction* RefusedAreaAction() const { return actRefusedArea_; }
    QAction* AboutAction() const { return actAbout_; }
    // The About box while it is open; null otherwise.
    QMessageBox* AboutBox() const { return aboutBox_; }
    // Opens each of `paths` with the desktop's launcher; for those it cannot open (no
    // launcher), one message titled `what` names the paths.
    void OpenPaths(const QStringList& paths, const QString& what);

private:
    void BuildKeyboard();
    void SwitchArea();
    void ShowAbout();
    // The summary of a run: the add-on's text, the messages it gave meanwhile and the files
    // it wrote since `runStarted_`.
    QString RunSummary(const QString& title, const QString& addonText, bool failed) const;
    // The files the last run wrote (RunReport.h).
    struct RunFiles RunWrote() const;
    // The folder of the exchange files the last run wrote; the add-on's folder when it wrote
    // none.
    QString RunFolder() const;
    // Runs `work` with the window locked and a busy indicator saying `what`.
    void Busy(const QString& what, const std::function<void()>& work);

    // While a run goes, the add-on's messages without a question are kept for its summary, so
    // that one run ends in one dialog.
    bool keepMessages_ = false;
    QStringList runMessages_;
    QDateTime reportStart_;  // to the millisecond: what the run wrote is newer
    QAction* actRefusedArea_ = nullptr;
    QAction* actAbout_ = nullptr;
    QPointer<QMessageBox> aboutBox_;

    // Screen and list (MainWindowScreen.cpp): the search box, export and print of the list,
    // the window's size, splitter and columns remembered between sessions.
public:
    QLineEdit* SearchBox() const { return searchBox_; }
    QAction* ExportAction() const { return actExport_; }
    QAction* PrintAction() const { return actPrint_; }
    // Writes the entries both areas show, as they show them: CSV for a spreadsheet, or a
    // printable PDF. False with the reason.
    bool ExportList(const QString& file, QString& error) const;
    bool PrintList(const QString& file, QString& error) const;
    // Where the window's size, splitter and columns are remembered.
    static constexpr const char* kLayoutGroup = "Hauptfenster";
    // Off for a window that is no working session (a picture of it): its size, splitter and
    // columns are then not saved when it closes.
    void SetRemembersLayout(bool remember) { remembersLayout_ = remember; }

private:
    void BuildListActions(QMenu* fileMenu);
    void BuildScreen();
    void RestoreLayout();
    void SaveLayout() const;
    void UpdateTotals();
    void AttachSkipped(QMessageBox* box);
    void ExportListAs();
    void PrintListAs();

    QLineEdit* searchBox_ = nullptr;
    QAction* actExport_ = nullptr;
    QAction* actPrint_ = nullptr;
    QAction* actFind_ = nullptr;
    bool remembersLayout_ = true;
    std::vector<SkippedRow> pendingSkipped_;  // of the collection whose summary comes next

    // ---- starting from nothing: databases, tables and fields, dropped files
    // (MainWindowStart.cpp) ----
public:
    QAction* NewDatabaseAction() const { return actNewDatabase_; }
    QAction* OpenDatabaseAction() const { return actOpenDatabase_; }
    QAction* NewTableAction() const { return actNewTable_; }
    QAction* AddFieldsAction() const { return actAddFields_; }
    QAction* BankDataAction() const { return actBankData_; }
    QMenu* RecentMenu() const { return recentMenu_; }
    // Set by the owner of the window (WindowSession): moves the program to another
    // database, creating it first when `create`. Without it the commands are not offered.
    std::function<void(const QString& file, bool create)> switchDatabase;
    // The file dialogs of the window; tests set this hook instead of a person (the empty
    // text: cancelled). `save` asks for a new file.
    std::function<QString(const QString& title, const QString& filter, bool save)> fileDialogHook;
    std::function<bool(class TableDialog&)> tableDialogHook;
    // Opens the import dialog with `file` chosen, as a file dropped on the window does.
    void ImportDroppedFile(const QString& file);
    // Reads the catalogue again when tables or fields changed (here or in another program)
    // and then announces it.
    void CheckCatalogue();

signals:
    void CatalogueChanged();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildStartActions(QMenu* file, QMenu* extras);
    void NewDatabase();
    void OpenDatabase();
    void FillRecentMenu();
    void EditTables(bool newTable);
    QString AskFile(const QString& title, const QString& filter, bool save);

    QAction* actNewDatabase_ = nullptr;
    QAction* actOpenDatabase_ = nullptr;
    QAction* actNewTable_ = nullptr;
    QAction* actAddFields_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    std::uint64_t catalogueSeen_ = 0;

    // ---- member data: corrections written back to their source records
    // (MainWindowRecords.cpp)
public:
    QAction* CorrectRefusedAction() const { return actCorrectRefused_; }
    // Answers the write-back question instead of a person (true: write back); tests set it.
    std::function<bool(const WriteBackPlan&)> writeBackHook;

private:
    void BuildRecordActions(QMenu* listMenu);
    // Opens the refused entry that is current in the refused list, else its first one.
    void CorrectCurrentRefused();
    // Stores the correction of a refused entry, after offering to write the corrected values
    // back to its source record; both in one transaction. False with the reason (empty when
    // it has been shown) when nothing was stored.
    bool StoreCorrection(const DebitEntry& corrected, QString& error);
    void StoreCorrected(const DebitEntry& corrected);
    QAction* actCorrectRefused_ = nullptr;
};

}  // namespace hostapp
