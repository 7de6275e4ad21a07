// `kmdta settings DB --show [TABLE]` and `--set TABLE POSITION VALUE`: the table setting
// without the dialog.
#pragma once

#include <string>
#include <vector>

#include "host/Host.h"

namespace kmdta::app {

// Prints the setting of `table` (every table with a setting when empty) field by field with
// the dialog's caption. Returns the exit status.
int ShowTableSettings(host::Database& db, const std::string& table);
// One change: the field of TABLE's setting at POSITION (0..20 or its short name) gets VALUE.
struct SettingChange {
    std::string table, position, value;
};
// Checks every change first (expressions with the host's parser, the confirmation field
// against the table's fields) and makes them only when all are right. A table without a
// setting gets a new one. Returns the exit status.
int SetTableSettings(host::Database& db, const std::vector<SettingChange>& changes);

}  // namespace kmdta::app
