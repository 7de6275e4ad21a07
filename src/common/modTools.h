// The settings store: the add-on's named values in the host database, and the error log
// switch. Keys are cut to 30 characters; missing entries are not errors; other errors are
// raised again with the source "modTools.<operation>".
#pragma once

#include <string>

#include "host/Host.h"

namespace kmdta::modTools {

// A setting's name as the store keeps it: its first 30 characters.
std::string SettingKey(const std::string& key);

std::string ReadDatabaseSetting(const std::string& key, const std::string& def = {});
void WriteDatabaseSetting(const std::string& key, const std::string& value);
std::string ReadTableSetting(host::Table& table, const std::string& key,
                             const std::string& def = {});
void WriteTableSetting(host::Table& table, const std::string& key, const std::string& value);
std::string ReadPrivateSetting(const std::string& key, const std::string& def = {});
std::string ReadPersistVarSetting(const std::string& key, const std::string& def = {});
void WritePersistVarSetting(const std::string& key, const std::string& value);
bool TableSettingExists(host::Table& table, const std::string& key);
// 1 when the value reads as true ("true", "t", "wahr", "w" in any case, or a leading number
// equal to -1), else 0.
int GetCheckboxValue(const host::Variant& value);

// Reads "KMDTA_LogLevel" and, when logging is on, prepares the log folder and gLogFile.
void SetLogLevel();

}  // namespace kmdta::modTools
