// A small reader of settings bound to the database that was current when it was made.
#pragma once

#include <string>

#include "host/Host.h"

namespace kmdta {

class CConfig {
public:
    CConfig();  // keeps its own reference to the current gDB
    bool CBoolean(const host::Variant& vValue) const;
    std::string ReadDatabaseSetting(const std::string& psSetting,
                                    const std::string& psDefault) const;
    std::string ReadTableSetting(host::Table& pTable, const std::string& psSetting,
                                 const std::string& psDefault) const;

private:
    host::Database* mDB;
};

}  // namespace kmdta
