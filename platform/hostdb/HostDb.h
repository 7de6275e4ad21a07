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

// Creates a new host database file with the host's standard tables (the three debit
// list tables with their indexes). Refuses to overwrite an existing file.
void CreateDatabase(const std::string& file);

}  // namespace hostdb
