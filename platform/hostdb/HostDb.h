// The embedded host: one host database is one SQLite file.
#pragma once

#include <memory>
#include <string>

#include "host/Host.h"

namespace hostdb {

struct OpenOptions {
    bool databaseRights = false;  // granted only when the file is also writable by the caller
};

// Opens an existing host database file; AutomationError when it is missing or no host
// database.
std::unique_ptr<host::Application> OpenApplication(const std::string& file,
                                                   const OpenOptions& options = {});

// The expression editor is a dialog in the separate GUI library (platform/hostdb/gui); a
// program that links it installs its factory at start-up, and Application::
// CreateExpressionEditor hands out editors made by it. Without a factory the host raises
// an AutomationError (the add-on then leaves the expression box as it was).
using ExpressionEditorFactory = std::unique_ptr<host::ExpressionEditor> (*)();
inline ExpressionEditorFactory& ExpressionEditorFactorySlot() {
    static ExpressionEditorFactory factory = nullptr;
    return factory;
}

// Creates a new host database file with the host's standard tables (the three debit
// list tables with their indexes). Refuses to overwrite an existing file.
void CreateDatabase(const std::string& file);

}  // namespace hostdb
