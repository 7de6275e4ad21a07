// The spreadsheet engine: templates, rows, printing, and the registry the add-on uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "host/AutomationError.h"
#include "host/Spreadsheet.h"
#include "spreadsheet/DefaultTemplates.h"
#include "spreadsheet/PdfTools.h"
#include "spreadsheet/SpreadsheetEngine.h"
#include "spreadsheet/Template.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using host::Variant;

namespace {

// Each test gets its own scratch folder with the default templates written into it. Printouts go
// to a subfolder of that folder, so Printouts() sees only what the current test printed.
class SpreadsheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The templates must be on disk before any test opens them by path through File().
        spreadsheet::WriteDefaultTemplates(dir_.string());
        // Tests that change options_, such as the printer, do so before calling CreateEngine.
        options_.printFolder = (dir_ / "Ausdrucke").string();
    }

    std::string File(const std::string& name) const { return (dir_ / name).string(); }
    // Returns an empty list when the print folder was never created, so a test can check for "no
    // printout" even when nothing ever made the folder.
    std::vector<fs::path> Printouts() const {
        std::vector<fs::path> files;
        if (fs::exists(options_.printFolder))
            for (auto& e : fs::directory_iterator(options_.printFolder)) files.push_back(e.path());
        return files;
    }

    kmdta::test::ScratchFolder dir_{"sheet"};
    spreadsheet::EngineOptions options_;
};

// Rows and columns count from 1. The header in row 7 moves to row 8 when a row is inserted at 7,
// and back to 7 when row 1 is deleted. Numbers are shown with a decimal comma (12.5 gives "12,5").
// Any edit clears Saved(), and row 0 is refused with AutomationError.
TEST_F(SpreadsheetTest, RowsMoveOnInsertAndDelete) {
    auto app = spreadsheet::CreateEngine(options_);
    host::Workbook& wb = app->OpenWorkbook(File("DTAUS0Liste.json"));
    EXPECT_TRUE(wb.Saved());
    EXPECT_EQ(wb.Cell(7, 1).ToText(), "Zahlungspflichtiger");
    wb.InsertRow(7);
    EXPECT_EQ(wb.Cell(7, 1).ToText(), "");
    EXPECT_EQ(wb.Cell(8, 1).ToText(), "Zahlungspflichtiger");
    wb.DeleteRow(1);
    EXPECT_EQ(wb.Cell(7, 1).ToText(), "Zahlungspflichtiger");
    wb.SetCell(200, 3, Variant(12.5));
    EXPECT_EQ(wb.Cell(200, 3).ToText(), "12,5");
    EXPECT_FALSE(wb.Saved());
    EXPECT_THROW(wb.SetCell(0, 1, Variant("x")), host::AutomationError);
}

// Only a missing file gets FileNotFound. Every malformed content gets kTemplateError: unparseable
// JSON, another format, a version other than 1, no sheets, a negative column width, or an empty
// cell object.
TEST_F(SpreadsheetTest, BadTemplatesAreReported) {
    struct Case {
        const char* text;  // nullptr: no file at all
        std::int32_t number;
    } cases[] = {
        {nullptr, host::err::FileNotFound},
        {"{ nicht json", spreadsheet::kTemplateError},
        {R"({"format": "other", "version": 1, "sheets": [{}]})", spreadsheet::kTemplateError},
        {R"({"format": "kmdta-sheet-template", "version": 2, "sheets": [{}]})",
         spreadsheet::kTemplateError},
        {R"({"format": "kmdta-sheet-template", "version": 1, "sheets": []})",
         spreadsheet::kTemplateError},
        {R"({"format": "kmdta-sheet-template", "version": 1,
             "sheets": [{"columns": [{"width": -3}]}]})",
         spreadsheet::kTemplateError},
        {R"({"format": "kmdta-sheet-template", "version": 1, "sheets": [{"rows": [[{}]]}]})",
         spreadsheet::kTemplateError},
    };
    auto app = spreadsheet::CreateEngine(options_);
    for (const auto& c : cases) {
        const std::string file = File("bad.json");
        // The file is removed first, so the nullptr case really finds no file and each case starts
        // without the previous case's text.
        fs::remove(file);
        if (c.text) std::ofstream(file) << c.text;
        try {
            app->OpenWorkbook(file);
            // Reached only when OpenWorkbook returned instead of throwing; the message shows which
            // text was accepted.
            ADD_FAILURE() << "accepted: " << (c.text ? c.text : "(missing)");
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), c.number) << e.description();
        }
    }
}

// Two workbooks printed once each give exactly two PDFs. PrintOut(2) puts both copies into one
// 2-page file, so the note's text appears twice.
TEST_F(SpreadsheetTest, EachPrintoutIsOnePdfWithItsCopies) {
    auto app = spreadsheet::CreateEngine(options_);
    host::Workbook& note = app->OpenWorkbook(File("DTAUS0Begleitzettel.json"));
    note.SetCell(31, 4, Variant("Müller & Söhne"));
    note.PrintOut(2);
    host::Workbook& list = app->OpenWorkbook(File("DTAUS0Liste.json"));
    list.PrintOut(1);

    auto files = Printouts();
    ASSERT_EQ(files.size(), 2u);
    std::sort(files.begin(), files.end());
    // The note's file is picked by its name prefix rather than its position, so the check holds
    // whatever else the file names contain.
    const fs::path notePdf =
        files[0].filename().string().starts_with("DTAUS0Begleitzettel") ? files[0] : files[1];
    const fs::path listPdf = notePdf == files[0] ? files[1] : files[0];
    EXPECT_EQ(testpdf::Pages(notePdf.string()), 2);
    EXPECT_EQ(testpdf::Pages(listPdf.string()), 1);
    const std::string text = testpdf::Text(notePdf.string());
    size_t first = text.find("Müller & Söhne");
    ASSERT_NE(first, std::string::npos) << text;
    // Searching from just past the first hit finds the second copy.
    EXPECT_NE(text.find("Müller & Söhne", first + 1), std::string::npos) << "second copy";
}

TEST_F(SpreadsheetTest, LongListsRunOntoFurtherPages) {
    auto app = spreadsheet::CreateEngine(options_);
    host::Workbook& wb = app->OpenWorkbook(File("DTAUS0Liste.json"));
    // Rows 8 to 207 get 200 entries. The list must run past three pages, and the last row must
    // still be printed.
    for (int r = 8; r < 208; ++r) wb.SetCell(r, 1, Variant("Zeile " + std::to_string(r)));
    wb.PrintOut(1);
    auto files = Printouts();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_GT(testpdf::Pages(files[0].string()), 3);
    EXPECT_NE(testpdf::Text(files[0].string()).find("Zeile 207"), std::string::npos);
}

TEST_F(SpreadsheetTest, AFailingPrinterIsAnErrorInGermanAndLeavesNoFile) {
    // A printer that does not exist makes PrintOut fail.
    options_.printer = "kmdta-kein-solcher-drucker";
    auto app = spreadsheet::CreateEngine(options_);
    host::Workbook& wb = app->OpenWorkbook(File("DTAUS0Liste.json"));
    try {
        wb.PrintOut(1);
        ADD_FAILURE() << "printed";
    } catch (const host::AutomationError& e) {
        const std::string& why = e.description();
        // rfind with position 0 is a starts-with test. The message must begin with the German text
        // quoting the printer name.
        EXPECT_EQ(why.rfind("Der Druck auf \"kmdta-kein-solcher-drucker\" ist fehlgeschlagen: ", 0),
                  0u)
            << why;
        // The underlying English error text must not leak into the description.
        EXPECT_EQ(why.find("No such"), std::string::npos) << why;
    }
    // A failed print leaves no PDF in the print folder.
    EXPECT_TRUE(Printouts().empty());
}

// The page margins count once: the list starts 15 mm (and the cell padding) from the
// top-left corner and keeps 15 mm from the other edges; texts too long for their column
// are printed smaller, never cut.
TEST_F(SpreadsheetTest, PrintoutKeepsItsMarginsAndShowsLongTextsWhole) {
    auto app = spreadsheet::CreateEngine(options_);
    host::Workbook& wb = app->OpenWorkbook(File("DTAUS0Liste.json"));
    wb.SetCell(8, 1, Variant("MAXIMILIANE WOHLGEMUTH-BERG"));
    wb.SetCell(8, 7, Variant("MITGLIEDSBEITRAG 2026 NR 99"));
    wb.SetCell(8, 8, Variant("VERWENDUNGSZWECK WWWWWWWWWWW"));
    wb.PrintOut(1);
    const auto files = Printouts();
    ASSERT_EQ(files.size(), 1u);
    const auto words = testpdf::Words(files[0].string());
    ASSERT_FALSE(words.empty());
    // Points per millimetre: 72 points per inch divided by 25.4 mm per inch, about 2.835.
    constexpr double kMm = 72.0 / 25.4;
    // Starting far beyond any page size lets the first word set both minimums.
    double left = 1e9, top = 1e9;
    for (const auto& w : words) {
        SCOPED_TRACE(w.text);
        left = std::min(left, w.xMin);
        top = std::min(top, w.yMin);
        // Checking 14.5 mm instead of 15 mm gives half a millimetre of tolerance on the word
        // boxes.
        EXPECT_LE(w.xMax, w.pageWidth - 14.5 * kMm);
        EXPECT_LE(w.yMax, w.pageHeight - 14.5 * kMm);
        EXPECT_EQ(w.text.find("\u2026"), std::string::npos);  // no ellipsis
    }
    // The leftmost word sits at about 16.2 mm, the 15 mm margin plus about 1.2 mm of cell padding,
    // within 2 mm. The topmost word must be within 3 mm of 15 mm.
    EXPECT_NEAR(left, 16.2 * kMm, 2 * kMm);
    EXPECT_NEAR(top, 15 * kMm, 3 * kMm);
    const std::string text = testpdf::Text(files[0].string());
    // Each long value's ending must appear in the laid-out text, which shows the value was shrunk
    // rather than cut.
    for (const char* whole : {"WOHLGEMUTH-BERG", "NR 99", "WWWWWWWWWWW"})
        EXPECT_NE(text.find(whole), std::string::npos) << whole << "\n" << text;
}

TEST_F(SpreadsheetTest, ClosedWorkbooksAndQuitApplicationsRefuseWork) {
    auto app = spreadsheet::CreateEngine(options_);
    host::Workbook& wb = app->OpenWorkbook(File("DTAUS0Liste.json"));
    EXPECT_THROW(wb.Close(true), host::AutomationError);  // a template is never overwritten
    wb.Close(false);
    // After Close(false) the workbook refuses edits.
    EXPECT_THROW(wb.SetCell(1, 1, Variant("x")), host::AutomationError);
    app->Quit();
    // After Quit the application refuses to open further workbooks.
    EXPECT_THROW(app->OpenWorkbook(File("DTAUS0Liste.json")), host::AutomationError);
}

TEST_F(SpreadsheetTest, TheRegistryAttachesToTheRunningInstance) {
    // GetSpreadsheetObject finds only a running instance. It throws before the engine is
    // installed, and again after installation until CreateSpreadsheetObject makes one.
    EXPECT_THROW(host::GetSpreadsheetObject("Excel.Application"), host::AutomationError);
    spreadsheet::InstallSpreadsheetEngine(options_);
    EXPECT_THROW(host::GetSpreadsheetObject("Excel.Application"), host::AutomationError);
    auto created = host::CreateSpreadsheetObject("Excel.Application");
    // The lookup returns the very object that was created.
    EXPECT_EQ(host::GetSpreadsheetObject("Excel.Application"), created);
    created->Quit();
    // Once that instance quits, it can no longer be found.
    EXPECT_THROW(host::GetSpreadsheetObject("Excel.Application"), host::AutomationError);
    // Registering an empty server for the name makes later creation fail.
    host::RegisterSpreadsheetServer("Excel.Application", {});
    EXPECT_THROW(host::CreateSpreadsheetObject("Excel.Application"), host::AutomationError);
}

TEST(DefaultTemplates, AreValidTemplates) {
    // Every shipped template must parse. ParseTemplate is given both the template text and its
    // name.
    for (const auto& name : spreadsheet::DefaultTemplateNames())
        EXPECT_NO_THROW(spreadsheet::ParseTemplate(spreadsheet::DefaultTemplate(name), name))
            << name;
}

}  // namespace

// The letters of the pre-notifications: a shipped template found by its bare name, sheets
// added from a template (written on the new one), and a workbook exported under a name of
// the caller's that nothing may occupy yet.
TEST_F(SpreadsheetTest, AddedSheetsAreExportedToANewFileOnly) {
    auto app = spreadsheet::CreateEngine(options_);
    host::Workbook& wb = app->OpenWorkbook("Vorabankuendigung.json");
    wb.SetCell(3, 1, Variant("Erster Brief"));
    wb.AddSheets("Vorabankuendigung.json");
    wb.SetCell(3, 1, Variant("Zweiter Brief"));
    const std::string pdf = File("Briefe.pdf");
    wb.ExportAsFixedFormat(pdf);
    const std::string text = testpdf::Text(pdf);
    // The two sheets give exactly two form feeds in pdftotext's output, and the first letter comes
    // before the second.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2) << text;
    EXPECT_LT(text.find("Erster Brief"), text.find("Zweiter Brief")) << text;
    EXPECT_TRUE(Printouts().empty());  // not a printout

    // A file or a link at the name is never written over.
    const auto size = fs::file_size(pdf);
    // A second export to the same path throws, and the unchanged size shows the existing file was
    // left alone.
    EXPECT_THROW(wb.ExportAsFixedFormat(pdf), host::AutomationError);
    EXPECT_EQ(fs::file_size(pdf), size);
    // The link points to a file that does not exist yet. The export must throw without creating
    // that file through the link.
    fs::create_symlink(File("elsewhere.pdf"), File("Link.pdf"));
    EXPECT_THROW(wb.ExportAsFixedFormat(File("Link.pdf")), host::AutomationError);
    EXPECT_FALSE(fs::exists(File("elsewhere.pdf")));
}
