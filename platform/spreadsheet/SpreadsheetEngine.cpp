/*
 * Runs a spreadsheet automation server whose workbooks are built from sheet templates and printed
 * to PDF. Engine opens workbooks and keeps them in a list, so the reference handed out stays valid
 * while others are added; closed ones are dropped at the next open, and Quit drops them all.
 * EngineWorkbook edits its active sheet and renders every sheet either to a new file in the print
 * folder or to a temporary file sent to a CUPS printer. Most calls on a closed workbook throw
 * through Gone. A weak pointer guarded by a mutex lets Running attach to the newest engine while
 * it lives and has not quit.
 */
#include "spreadsheet/SpreadsheetEngine.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <filesystem>
#include <list>
#include <mutex>

#include "host/AutomationError.h"
#include "spreadsheet/CupsPrint.h"
#include "spreadsheet/DefaultTemplates.h"
#include "spreadsheet/PdfRender.h"
#include "spreadsheet/Template.h"

namespace spreadsheet {
namespace fs = std::filesystem;
namespace {

// A template by its file; a bare name that no file in the current folder has is one of the
// templates the program ships (as a spreadsheet program finds a template by its name in its
// own templates folder).
std::vector<Sheet> Template(const std::string& file) {
    // symlink_status does not follow links, so a name present in the current folder even as a
    // dangling link counts as a file; on error, ec is set and exists reports false.
    std::error_code ec;
    if (fs::path(file).has_parent_path() || fs::exists(fs::symlink_status(file, ec)))
        return LoadTemplate(file);
    // An empty text means no shipped template has this name, and LoadTemplate then reports the
    // file as not found. For example, "Liste" with no such local file but a shipped text is parsed
    // under the name "Liste".
    const std::string shipped = DefaultTemplate(file);
    return shipped.empty() ? LoadTemplate(file) : ParseTemplate(shipped, file);
}

// The source of the error is the member that was called on the closed object.
[[noreturn]] void Gone(const char* what) {
    throw host::AutomationError(host::err::InvalidArgument, what,
                                "Das Objekt wurde bereits geschlossen.");
}

class EngineWorkbook : public host::Workbook {
public:
    EngineWorkbook(std::string file, std::vector<Sheet> sheets, const EngineOptions& options)
        : file_(std::move(file)), sheets_(std::move(sheets)), options_(options) {}

    void SetCell(int row, int column, const host::Variant& value) override {
        Active().SetCell(row, column, value);
        // Each edit clears the flag that Saved reports, until SetSaved sets it again.
        saved_ = false;
    }
    host::Variant Cell(int row, int column) const override {
        return const_cast<EngineWorkbook*>(this)->Active().Cell(row, column);
    }
    void InsertRow(int row) override {
        Active().InsertRow(row);
        saved_ = false;
    }
    void DeleteRow(int row) override {
        Active().DeleteRow(row);
        saved_ = false;
    }
    void PrintOut(int copies) override;
    void AddSheets(const std::string& file) override {
        if (closed_) Gone("Sheets.Add");
        // The template is read before anything changes, so a missing or invalid one throws and
        // leaves the workbook as it was.
        std::vector<Sheet> added = Template(file);
        // The old size is the index of the first added sheet, which becomes active. For example,
        // two sheets plus a template of three gives active_ 2.
        active_ = sheets_.size();
        for (auto& sheet : added) sheets_.push_back(std::move(sheet));
        saved_ = false;
    }
    void ExportAsFixedFormat(const std::string& file) override;
    bool Saved() const override { return saved_; }
    void SetSaved(bool saved) override { saved_ = saved; }
    void Close(bool saveChanges) override {
        if (closed_) Gone("Workbook.Close");
        // Templates are never overwritten: saving a workbook is not offered.
        if (saveChanges)
            throw host::AutomationError(host::err::PermissionDenied, "Workbook.Close",
                                        "Eine Vorlage kann nicht überschrieben werden.");
        closed_ = true;
    }
    bool Closed() const { return closed_; }
    const std::vector<Sheet>& Sheets() const { return sheets_; }

private:
    Sheet& Active() {
        if (closed_) Gone("Workbook");
        // ParseTemplate rejects a template without sheets, so a workbook from a template has at
        // least one sheet.
        return sheets_.at(active_);
    }
    void OpenPdf(QFile& out) const;

    std::string file_;
    std::vector<Sheet> sheets_;
    size_t active_ = 0;
    EngineOptions options_;
    bool saved_ = true;
    bool closed_ = false;
};

// The PDF of a printout in the print folder: a new file under a name not taken yet, created
// exclusively (a link planted at the name is passed over, never written through).
void EngineWorkbook::OpenPdf(QFile& out) const {
    const std::string base = fs::path(file_).stem().string();
    const std::string stamp = host::Date::Now().Format("yyyyMMdd_HHmmss");
    fs::path folder(options_.printFolder);
    // The names tried are "<stem>_<stamp>.pdf", then "<stem>_<stamp>_2.pdf", "_3" and so on, up to
    // 9999 tries.
    for (int n = 1; n < 10000; ++n) {
        fs::path candidate =
            folder / (base + "_" + stamp + (n > 1 ? "_" + std::to_string(n) : "") + ".pdf");
        out.setFileName(QString::fromStdString(candidate.string()));
        // NewOnly fails when the name exists, so an existing file or link is not opened.
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
        std::error_code ec;
        // The open failed although nothing is at the name, so another try would fail the same way.
        if (!fs::exists(fs::symlink_status(candidate, ec))) break;  // not a taken name
    }
    throw host::AutomationError(
        host::err::PermissionDenied, "PrintOut",
        "Im Druckordner " + options_.printFolder + " kann keine Druckdatei angelegt werden.");
}

void EngineWorkbook::PrintOut(int copies) {
    if (closed_) Gone("PrintOut");
    // A count below 1, including 0 or a negative number, prints one copy.
    if (copies < 1) copies = 1;
    const std::string title = fs::path(file_).stem().string();
    if (options_.printer.empty()) {
        std::error_code ec;
        // The error is ignored here; the is_directory check below decides whether the folder is
        // usable.
        fs::create_directories(options_.printFolder, ec);
        if (!fs::is_directory(options_.printFolder, ec))
            throw host::AutomationError(
                host::err::PathNotFound, "PrintOut",
                "Der Druckordner " + options_.printFolder + " kann nicht angelegt werden.");
        QFile out;
        OpenPdf(out);
        // The QFile closes the PDF when it goes out of scope at the return.
        RenderPdf(sheets_, copies, out, out.fileName().toStdString(), title);
        return;
    }
    // The job goes to the printer from a temporary file of a new name, created exclusively
    // in the system's temporary folder and removed afterwards.
    QTemporaryFile tmp(QDir::tempPath() + "/kmdta_" + QString::fromStdString(title) +
                       "_XXXXXX.pdf");
    if (!tmp.open())
        throw host::AutomationError(host::err::PermissionDenied, "PrintOut",
                                    "Die temporäre Druckdatei kann nicht angelegt werden: " +
                                        tmp.errorString().toStdString());
    const std::string path = tmp.fileName().toStdString();
    RenderPdf(sheets_, copies, tmp, path, title);
    // Flushing puts the rendered bytes on disk before CUPS reads the file by its path.
    tmp.flush();
    PrintToCups(options_.printer, path, title);
}

void EngineWorkbook::ExportAsFixedFormat(const std::string& file) {
    if (closed_) Gone("ExportAsFixedFormat");
    QFile out(QString::fromStdString(file));
    // NewOnly makes export refuse an existing file instead of overwriting it.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw host::AutomationError(host::err::PermissionDenied, "ExportAsFixedFormat",
                                    "Die Datei " + file + " kann nicht angelegt werden (" +
                                        out.errorString().toStdString() + ").");
    try {
        RenderPdf(sheets_, 1, out, file, fs::path(file).stem().string());
    } catch (...) {
        out.remove();  // no half-written file under the name
        throw;
    }
    // Closing flushes buffered data, and a failure there shows only in error().
    out.close();
    if (out.error() != QFileDevice::NoError) {
        out.remove();
        throw host::AutomationError(host::err::PermissionDenied, "ExportAsFixedFormat",
                                    "Die Datei " + file + " kann nicht geschrieben werden.");
    }
}

class Engine : public host::SpreadsheetApplication {
public:
    explicit Engine(EngineOptions options) : options_(std::move(options)) {}

    host::Workbook& OpenWorkbook(const std::string& file) override {
        if (quit_) Gone("Workbooks.Open");
        // Closed workbooks are dropped before the new one is added; the list keeps the others at
        // their addresses.
        books_.remove_if([](const EngineWorkbook& b) { return b.Closed(); });
        // Template runs before emplace_back, so a failing open adds nothing.
        books_.emplace_back(file, Template(file), options_);
        return books_.back();
    }
    bool DisplayAlerts() const override { return alerts_; }
    void SetDisplayAlerts(bool on) override { alerts_ = on; }
    void Quit() override {
        books_.clear();
        // Once quit_ is set, OpenWorkbook throws and Running no longer hands out this engine.
        quit_ = true;
    }
    bool HasQuit() const { return quit_; }

private:
    EngineOptions options_;
    std::list<EngineWorkbook> books_;  // stable addresses
    bool alerts_ = true;
    bool quit_ = false;
};

// The instance that runs, for attaching to it; it ends when its last user lets go or
// it quits.
std::mutex gMutex;
// A weak pointer, so the registry does not keep an engine alive once its last user lets go.
std::weak_ptr<Engine> gRunning;

host::SpreadsheetPtr Running() {
    std::lock_guard lock(gMutex);
    auto e = gRunning.lock();
    return e && !e->HasQuit() ? e : nullptr;
}

}  // namespace

host::SpreadsheetPtr CreateEngine(const EngineOptions& options) {
    auto e = std::make_shared<Engine>(options);
    std::lock_guard lock(gMutex);
    // Each new engine replaces the previous one as the instance Running attaches to.
    gRunning = e;
    return e;
}

EngineOptions OptionsBesideDatabase(host::Database& db) {
    EngineOptions o;
    // For example, a database at "/data/kmdta.db" prints to "/data/Ausdrucke".
    o.printFolder = (fs::path(db.DatabaseFileName()).parent_path() / kPrintFolderName).string();
    auto& props = db.GetPrivateProperties();
    if (props.Exists(kPrinterSetting)) o.printer = props.Item(kPrinterSetting).Value().ToText();
    return o;
}

void InstallSpreadsheetEngine(const EngineOptions& options, const std::string& progId) {
    // The server gets two callables: Running to attach to a live engine, and a factory that builds
    // a new one from a copy of options.
    host::RegisterSpreadsheetServer(progId, {Running, [options] { return CreateEngine(options); }});
}

}  // namespace spreadsheet
