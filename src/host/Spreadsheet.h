// The spreadsheet application as the add-on drives it: open a template, write cells on the
// active sheet, insert and delete rows, print all sheets, close, quit. The program installs
// an engine under a program identifier at start-up; the add-on asks for it by that name.
//
// Rows and columns count from 1. Every failure is an AutomationError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/Variant.h"

namespace host {

class Workbook {
public:
    virtual ~Workbook() = default;
    // Cells of the active sheet.
    virtual void SetCell(int row, int column, const Variant& value) = 0;
    virtual Variant Cell(int row, int column) const = 0;
    // Inserts an empty row before `row`; the rows from `row` on move down by one.
    virtual void InsertRow(int row) = 0;
    // Removes `row`; the rows below move up by one.
    virtual void DeleteRow(int row) = 0;
    // Prints all sheets `copies` times.
    virtual void PrintOut(int copies = 1) = 0;
    // Adds the sheets of the template `file` after the last sheet; the first of them becomes
    // the active sheet.
    virtual void AddSheets(const std::string& file);
    // Writes all sheets as a PDF file into `file`, which must not exist yet (nothing at that
    // name, also no link, is written over).
    virtual void ExportAsFixedFormat(const std::string& file);
    virtual bool Saved() const = 0;
    virtual void SetSaved(bool saved) = 0;
    // Closes the workbook; it must not be used afterwards.
    virtual void Close(bool saveChanges) = 0;
};

class SpreadsheetApplication {
public:
    virtual ~SpreadsheetApplication() = default;
    // Opens a workbook from a template file; it becomes the active workbook. The reference
    // stays valid until the workbook is closed or the application quits.
    virtual Workbook& OpenWorkbook(const std::string& file) = 0;
    virtual bool DisplayAlerts() const = 0;
    virtual void SetDisplayAlerts(bool on) = 0;
    // Ends the application; open workbooks are closed without saving.
    virtual void Quit() = 0;
};
using SpreadsheetPtr = std::shared_ptr<SpreadsheetApplication>;

// Registry of spreadsheet applications by program identifier.
struct SpreadsheetServer {
    // A running instance, or null when none runs.
    std::function<SpreadsheetPtr()> running;
    // Starts a new instance.
    std::function<SpreadsheetPtr()> create;
};

// Installs (or, with an empty server, removes) the server for a program identifier and
// returns the one it replaced.
SpreadsheetServer RegisterSpreadsheetServer(const std::string& progId, SpreadsheetServer server);

// The running instance of `progId`; AutomationError 429 when none runs or none is installed.
SpreadsheetPtr GetSpreadsheetObject(const std::string& progId);
// A new instance of `progId`; AutomationError 429 when no server is installed under it.
SpreadsheetPtr CreateSpreadsheetObject(const std::string& progId);

namespace err {
constexpr std::int32_t CannotCreateObject = 429;  // no such automation server / instance
constexpr std::int32_t NotSupported = 438;        // the object has no such method
}  // namespace err

}  // namespace host
