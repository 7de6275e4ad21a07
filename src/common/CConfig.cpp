/*
 * Reads named settings from the database that was current at construction, or from a table's
 * properties, and returns the given default when the setting is absent. Both readers turn the
 * setting name into its stored key with SettingKey and read the value as text.
 */
#include "common/CConfig.h"

#include "common/Globals.h"
#include "common/Reraise.h"
#include "common/Text.h"
#include "common/modTools.h"

namespace kmdta {

CConfig::CConfig() : mDB(gDB) {}

bool CConfig::CBoolean(const host::Variant& vValue) const {
    // Only a checkbox value of exactly 1 counts as true.
    return modTools::GetCheckboxValue(vValue) == 1;
}

std::string CConfig::ReadDatabaseSetting(const std::string& psSetting,
                                         const std::string& psDefault) const {
    return Reraise("CConfig.ReadDatabaseSetting", [&] {
        host::Properties& props = Required(mDB, "CConfig.ReadDatabaseSetting").GetProperties();
        std::string name = modTools::SettingKey(psSetting);
        if (!props.Exists(name)) return psDefault;
        return props.Item(name).Value().ToText();
    });
}

std::string CConfig::ReadTableSetting(host::Table& pTable, const std::string& psSetting,
                                      const std::string& psDefault) const {
    return Reraise("CConfig.ReadTableSetting", [&] {
        host::Properties& props = pTable.GetProperties();
        std::string name = modTools::SettingKey(psSetting);
        int n = props.Count();
        // Table properties are scanned one by one and matched without regard to case, so the first
        // property with an equal name wins.
        for (int i = 0; i < n; ++i) {
            host::Property& p = props.Item(i);
            if (text::EqualsIgnoreCase(p.Name(), name)) return p.Value().ToText();
        }
        return psDefault;
    });
}

}  // namespace kmdta
