// What a run of the add-on takes from the program rather than from the host database: the
// spreadsheet engine that prints the DTAUS list and accompanying note (PDF files in the folder
// "Ausdrucke" beside the database, or the printer its user named), and the post-run dialog
// on the desktop. The `dtaus` command and the window install them the same way, here.
#pragma once

#include "host/Host.h"

namespace kmdta::app {

// Installs both for runs on `db`; called again when the database changes.
void InstallRunServices(host::Database& db);

}  // namespace kmdta::app
