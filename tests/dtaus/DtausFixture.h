// A host database laid out for DTAUS runs, once in each engine: the DIRAD_Iradiri folders
// and templates beside it (for a database on the server, in the working folder, which is the
// scratch folder for the test either way), the creditor's base data, two source tables with
// confirmation settings, the scripted front end and the spreadsheet engine printing into a folder.
// Every printout is also kept as a snapshot of its cells.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/CAddonError.h"
#include "common/Globals.h"
#include "debitlist/TableSetting.h"
#include "dtaus/Nachlauf.h"
#include "host/ScriptedUI.h"
#include "host/Spreadsheet.h"
#include "hostdb/HostDb.h"
#include "spreadsheet/DefaultTemplates.h"
#include "spreadsheet/SpreadsheetEngine.h"
#include "support/Clock.h"
#include "support/Engines.h"
#include "support/Environment.h"
#include "support/Messages.h"
#include "support/ScratchFolder.h"

namespace kmdta::test {

namespace fs = std::filesystem;

// The cells of a workbook at the moment it was printed.
struct Printout {
    std::string file;  // template file
    // The copy count passed to `PrintOut`, kept unchanged.
    int copies = 0;
    std::vector<std::vector<std::string>> rows;  // rows[0] is row 1, cells[0] column 1

    // Counts rows and columns from 1. A row outside the snapshot gives an empty string, as does a
    // column past the 8 captured columns.
    std::string Cell(int row, int column) const {
        if (row < 1 || static_cast<size_t>(row) > rows.size()) return {};
        const auto& r = rows[static_cast<size_t>(row - 1)];
        return static_cast<size_t>(column) <= r.size() ? r[static_cast<size_t>(column - 1)] : "";
    }
};

// Passes every call through to the wrapped workbook and, on printing, also records what was
// printed.
class RecordingWorkbook : public host::Workbook {
public:
    RecordingWorkbook(host::Workbook& inner, std::string file, std::vector<Printout>& log)
        : inner_(inner), file_(std::move(file)), log_(log) {}
    void SetCell(int r, int c, const host::Variant& v) override { inner_.SetCell(r, c, v); }
    host::Variant Cell(int r, int c) const override { return inner_.Cell(r, c); }
    void InsertRow(int r) override { inner_.InsertRow(r); }
    void DeleteRow(int r) override { inner_.DeleteRow(r); }
    // Only the block of rows 1–40 and columns 1–8 is captured, as text, before the inner print.
    // The snapshot is appended to the log only after the inner print returns.
    void PrintOut(int copies) override {
        Printout p{file_, copies, {}};
        for (int r = 1; r <= 40; ++r) {
            std::vector<std::string> row;
            for (int c = 1; c <= 8; ++c) row.push_back(inner_.Cell(r, c).ToText());
            p.rows.push_back(std::move(row));
        }
        inner_.PrintOut(copies);
        log_.push_back(std::move(p));
    }
    bool Saved() const override { return inner_.Saved(); }
    void SetSaved(bool s) override { inner_.SetSaved(s); }
    void Close(bool save) override { inner_.Close(save); }

private:
    // Held by reference, so the wrapper depends on the inner workbook staying alive while it is
    // used.
    host::Workbook& inner_;
    std::string file_;
    // Refers to the fixture's `printouts_`, so every workbook of every application logs into one
    // list.
    std::vector<Printout>& log_;
};

// Wraps the spreadsheet engine so that each opened workbook records its printouts and each `Quit`
// is counted in the fixture.
class RecordingApp : public host::SpreadsheetApplication {
public:
    RecordingApp(host::SpreadsheetPtr inner, std::vector<Printout>& log, int& quits)
        : inner_(std::move(inner)), log_(log), quits_(quits) {}
    // Wrappers are kept in `books_` through `unique_ptr`, so the returned reference stays valid as
    // more workbooks are opened and the vector grows.
    host::Workbook& OpenWorkbook(const std::string& file) override {
        books_.push_back(
            std::make_unique<RecordingWorkbook>(inner_->OpenWorkbook(file), file, log_));
        return *books_.back();
    }
    bool DisplayAlerts() const override { return inner_->DisplayAlerts(); }
    void SetDisplayAlerts(bool on) override { inner_->SetDisplayAlerts(on); }
    void Quit() override {
        ++quits_;
        inner_->Quit();
    }

private:
    host::SpreadsheetPtr inner_;
    std::vector<Printout>& log_;
    int& quits_;
    std::vector<std::unique_ptr<RecordingWorkbook>> books_;
};

// `SetUp` builds everything per test and per engine; `TearDown` undoes it in reverse order,
// leaving globals and the registered UI as they were.
class DtausFixture : public ::testing::TestWithParam<Engine> {
public:
    static constexpr const char* kAddonName = "KMDTA Test";

    void SetUp() override {
        // A new scratch folder per test. The three `DIRAD_Iradiri` folders and the templates are
        // created inside it before the database exists.
        dir_ = scratch_.emplace("dtaus").path();
        for (const char* sub :
             {"DIRAD_Iradiri/DTAUS/EURO", "DIRAD_Iradiri/DTAUS/DM", "DIRAD_Iradiri/Sicherungen"})
            fs::create_directories(dir_ / sub);
        spreadsheet::WriteDefaultTemplates((dir_ / "DIRAD_Iradiri/DTAUS").string());
        // The working folder is switched to the scratch folder and held until `TearDown` resets
        // it, before the scratch folder itself goes.
        here_.emplace(dir_);
        const auto target = NewDatabaseTarget(GetParam(), (dir_ / "test.kdb").string());
        // A skip leaves `file_` empty and `ui_` null, which `TearDown` relies on to skip dropping
        // a database and restoring the UI.
        if (!target) GTEST_SKIP() << PgUnavailableReason();
        file_ = *target;
        hostdb::CreateDatabase(file_);
        app_ = hostdb::OpenApplication(file_, {true});

        // Globals the add-on code reads directly. They point into `app_` and are cleared in
        // `TearDown` before `app_` is released.
        gApp = app_.get();
        gDB = &app_->GetDatabase();
        gAddonName = kAddonName;
        gVersion = "Version 2.1.0.37";
        gErr = std::make_unique<CAddonError>();
        auto ui = std::make_unique<host::ScriptedUI>();
        ui_ = ui.get();
        // The previous front end is kept so that `TearDown` can reinstate it. `ui_` stays a
        // non-owning pointer into the installed scripted UI.
        oldUi_ = host::SetUI(std::move(ui));
        // A preset choice for the post-run step, cleared again in `TearDown`.
        dtaus::SetPresetChoice(dtaus::choice::NoteAndList);

        spreadsheet::EngineOptions options;
        options.printFolder = PrintFolder();
        // Every time the add-on asks for this server, it gets a fresh engine printing into
        // `PrintFolder()`, wrapped to log into `printouts_` and `quits_`. The lambda captures
        // `this`, so `TearDown` unregisters it.
        host::RegisterSpreadsheetServer(
            "Excel.Application", {nullptr, [this, options] {
                                      return std::make_shared<RecordingApp>(
                                          spreadsheet::CreateEngine(options), printouts_, quits_);
                                  }});

        // The creditor's bank code, account name and account number, as persistent variables of
        // the database.
        auto& vars = gDB->GetParser().GetPersistVars();
        vars.Add("KMDTA_BLZ", host::Variant("37040044"));
        vars.Add("KMDTA_Kontobezeichnung", host::Variant("Verein für Ballspiele e.V."));
        vars.Add("KMDTA_KontoNr", host::Variant("532013000"));

        // Two source tables whose settings name a confirmation field and expression. "Rechnungen"
        // builds its text from the invoice number; "Mitglieder" writes a fixed "ja".
        hostdb::AddTable(*app_, "Rechnungen", {{"Nummer", "text", ""}, {"Bestaetigt", "text", ""}});
        hostdb::AddTable(*app_, "Mitglieder", {{"Name", "text", ""}, {"Eingezogen", "text", ""}});
        SetSetting("Rechnungen", "KMDTA_SettingXML", "Bestaetigt",
                   "\"DTAUS \" & Rechnungen->Nummer");
        SetSetting("Mitglieder", "KMDTA_SettingXML", "Eingezogen", "\"ja\"");
    }

    void TearDown() override {
        dtaus::SetPresetChoice(std::nullopt);
        host::RegisterSpreadsheetServer("Excel.Application", {});
        // Restores the front end only if `SetUp` installed one; `ui_` is cleared either way.
        if (ui_) host::SetUI(std::move(oldUi_));
        ui_ = nullptr;
        gErr.reset();
        gDB = nullptr;
        gApp = nullptr;
        app_.reset();
        // Only a PostgreSQL run that got as far as choosing a database has one to drop.
        if (GetParam() == Engine::PostgreSQL && !file_.empty()) DropPgTestDatabase(file_);
        file_.clear();
        here_.reset();
        scratch_.reset();
    }

    // A 21-field table setting with the confirmation field and expression.
    void SetSetting(const std::string& table, const std::string& property, const std::string& field,
                    const std::string& expression) {
        // Fills all `kSettingFields` positions with "x" and then overwrites only table,
        // confirmation field and confirmation expression.
        std::vector<std::string> f(debitlist::kSettingFields, "x");
        f[debitlist::posTable] = table;
        f[debitlist::posConfirmationField] = field;
        f[debitlist::posConfirmation] = expression;
        Tbl(table)->GetProperties().Add(property, host::Variant(debitlist::JoinTableSetting(f)));
    }

    host::TablePtr Tbl(const std::string& name) { return gDB->GetTables().Item(name); }

    // A source record; returns its object id.
    std::string AddSource(const std::string& table, const std::string& key) {
        auto t = Tbl(table);
        // Starts from the table's default record and sets only the first field to the key; the id
        // is read after the insert.
        t->SetRecord(t->DefaultRecord());
        t->GetFields().Item(0).SetValue(host::Variant(key));
        t->Insert();
        return t->Oid();
    }

    // Field order matters: tests fill entries by brace initialization in this order.
    struct Entry {
        std::string zahler, ktoNr, blz, betrag, erst, zweit;
        std::string waehrung = "EUR";
        std::string table;  // source table
        std::string dupCheck;
    };

    void AddEntry(const Entry& e, const std::string& tableName = "KMDTA_Lastschriften") {
        auto t = Tbl(tableName);
        t->SetRecord(t->DefaultRecord());
        auto& f = t->GetFields();
        f.Item("ZAHLER").SetValue(host::Variant(e.zahler));
        f.Item("KTO_NR").SetValue(host::Variant(e.ktoNr));
        f.Item("BLZ").SetValue(host::Variant(e.blz));
        // Every entry gets the same bank name; no test varies it.
        f.Item("BANK").SetValue(host::Variant("Bank"));
        f.Item("WAEHRUNG").SetValue(host::Variant(e.waehrung));
        // The amount is stored as the given text, so tests can feed texts such as "12,345" or
        // "1.000" unchanged.
        f.Item("BETRAG").SetValue(host::Variant(e.betrag));
        f.Item("ERSTZEILE").SetValue(host::Variant(e.erst));
        f.Item("ZWEITZEILE").SetValue(host::Variant(e.zweit));
        f.Item("HerkunftsTabelle").SetValue(host::Variant(e.table));
        f.Item("DupCheck").SetValue(host::Variant(e.dupCheck));
        t->Insert();
    }

    // The three entries of the fixture file, with their source records.
    void AddThreeEntries() {
        // These three are always inserted first, so an entry a test adds afterwards is the fourth.
        const std::string r1 = AddSource("Rechnungen", "R-4711");
        const std::string m1 = AddSource("Mitglieder", "Anna");
        const std::string r2 = AddSource("Rechnungen", "R-4712");
        AddEntry({"Jürgen Weiß", "12345678", "50010517", "1234,56", "Rechnung 4711",
                  "Kundennr. 0815", "EUR", "Rechnungen", r1 + "|R"});
        // The account has leading zeros, and the amount is the smallest in the file (5 cents).
        AddEntry({"Anna Schmidt", "0000123456", "37040044", "0,05", "Beitrag 2024", "", "EUR",
                  "Mitglieder", m1 + "|M"});
        // The name is longer than 27 positions and starts with an umlaut.
        AddEntry({"Ölmühle Östergaard & Söhne Kommanditgesellschaft", "987654321", "10020030",
                  "99,00", "Lieferung März", "Straße der Einheit 1", "EUR", "Rechnungen",
                  r2 + "|R"});
    }

    long Count(const std::string& table) { return Tbl(table)->RecordCount(); }

    std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }
    std::string EuroFile() const { return Path("DIRAD_Iradiri/DTAUS/EURO/DTAUS0.TXT"); }
    std::string PrintFolder() const { return Path("Ausdrucke"); }

    // Read in binary mode so that CR LF line ends are compared exactly.
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A missing folder gives an empty list. Entries are sorted so that comparisons do not depend
    // on directory order.
    std::vector<fs::path> Files(const std::string& rel) const {
        std::vector<fs::path> out;
        if (fs::exists(dir_ / rel))
            for (auto& e : fs::directory_iterator(dir_ / rel)) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<std::string> Texts() const { return MessageTexts(*ui_); }

    FixedClock clock_;  // runs write the day of FixedClock::kInstant
    // Kept optional so that `SetUp` and `TearDown` can create and destroy them per case. `here_`
    // is reset before `scratch_`, leaving the folder before it is removed.
    std::optional<ScratchFolder> scratch_;
    std::optional<ScopedWorkingFolder> here_;
    fs::path dir_;
    std::string file_;  // what the host opens: the file or the server database's URI
    std::unique_ptr<host::Application> app_;
    host::ScriptedUI* ui_ = nullptr;
    std::unique_ptr<host::UserInteraction> oldUi_;
    // Filled through every `RecordingApp` and `RecordingWorkbook` the registered server creates.
    std::vector<Printout> printouts_;
    int quits_ = 0;
};

}  // namespace kmdta::test
