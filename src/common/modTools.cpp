// The settings store: database, table and private properties and the parser's persistent
// variables. Keys are cut to 30 characters; missing entries are answered, not raised.
#include "common/modTools.h"

#include "common/Globals.h"
#include "common/Reraise.h"
#include "common/Text.h"
#include "host/Utf8.h"

namespace kmdta::modTools {

// Every read and write passes its key through here, so two keys that agree in their first 30
// characters name the same setting.
std::string SettingKey(const std::string& key) { return host::utf8::Left(key, 30); }

namespace {

// The first property whose name matches without regard to case; null when none does.
host::Property* Find(host::Properties& props, const std::string& name) {
    // Count is read once, so the scan assumes the collection does not change during it.
    int n = props.Count();
    for (int i = 0; i < n; ++i) {
        host::Property& p = props.Item(i);
        if (text::EqualsIgnoreCase(p.Name(), name)) return &p;
    }
    return nullptr;
}

}  // namespace

std::string ReadDatabaseSetting(const std::string& key, const std::string& def) {
    return Reraise("modTools.ReadDatabaseSetting", [&] {
        host::Database& db = Required(gDB, "modTools.ReadDatabaseSetting");
        try {
            // Any AutomationError of the lookup, including a missing name, gives the default; only
            // a missing database or another kind of exception reaches Reraise.
            return db.GetProperties().Item(SettingKey(key)).Value().ToText();
        } catch (const host::AutomationError&) {
            return def;  // missing or unreadable: the default (callers pass empty text)
        }
    });
}

void WriteDatabaseSetting(const std::string& key, const std::string& value) {
    Reraise("modTools.WriteDatabaseSetting", [&] {
        host::Database& db = Required(gDB, "modTools.WriteDatabaseSetting");
        // Without database rights the write is skipped silently instead of raising an error.
        if (!db.HasDatabaseRights()) return;
        std::string name = SettingKey(key);
        host::Properties& props = db.GetProperties();
        if (props.Exists(name)) {
            host::Property& p = props.Item(name);
            // A value equal except for case is not written again; for example, "Wahr" over "wahr"
            // keeps the stored text.
            if (!text::EqualsIgnoreCase(p.Value().ToText(), value)) p.SetValue(value);
        } else {
            props.Add(name, value);
        }
    });
}

std::string ReadTableSetting(host::Table& table, const std::string& key, const std::string& def) {
    return Reraise("modTools.ReadTableSetting", [&] {
        // Table properties are searched case-insensitively with Find rather than with Item by
        // name.
        if (host::Property* p = Find(table.GetProperties(), SettingKey(key)))
            return p->Value().ToText();
        // A missing setting with a non-empty default is stored on its first read, so the table
        // holds it from then on.
        if (!def.empty()) WriteTableSetting(table, key, def);
        return def;
    });
}

void WriteTableSetting(host::Table& table, const std::string& key, const std::string& value) {
    Reraise("modTools.WriteTableSetting", [&] {
        if (!Required(gDB, "modTools.WriteTableSetting").HasDatabaseRights()) return;
        std::string name = SettingKey(key);
        host::Properties& props = table.GetProperties();
        if (host::Property* p = Find(props, name))
            p->SetValue(value);
        else
            props.Add(name, value);
    });
}

std::string ReadPrivateSetting(const std::string& key, const std::string& def) {
    return Reraise("modTools.ReadPrivateSetting", [&] {
        host::Database& db = Required(gDB, "modTools.ReadPrivateSetting");
        // A missing private setting only gives the default and is never written here.
        if (host::Property* p = Find(db.GetPrivateProperties(), SettingKey(key)))
            return p->Value().ToText();
        return def;  // callers pass empty text
    });
}

std::string ReadPersistVarSetting(const std::string& key, const std::string& def) {
    return Reraise("modTools.ReadPersistVarSetting", [&] {
        host::Database& db = Required(gDB, "modTools.ReadPersistVarSetting");
        try {
            return db.GetParser().GetPersistVars().Item(SettingKey(key)).Value().ToText();
        } catch (const host::AutomationError&) {
        }
        // A non-empty default is also stored when the variable exists but its value could not be
        // read; WritePersistVarSetting then finds it and overwrites it.
        if (!def.empty()) WritePersistVarSetting(key, def);
        return def;
    });
}

void WritePersistVarSetting(const std::string& key, const std::string& value) {
    Reraise("modTools.WritePersistVarSetting", [&] {
        host::Database& db = Required(gDB, "modTools.WritePersistVarSetting");
        std::string name = SettingKey(key);
        host::PersistVars& vars = db.GetParser().GetPersistVars();
        host::PersistVar* var = nullptr;
        try {
            var = &vars.Item(name);
        } catch (const host::AutomationError&) {
        }
        if (!var) {
            // A new variable is added without any rights check; only an existing protected one
            // needs database rights.
            vars.Add(name, value);  // bound to no table
            return;
        }
        if (var->Protected() && !db.HasDatabaseRights()) return;
        var->SetValue(value);
    });
}

// Any AutomationError of the lookup counts as the setting being absent.
bool TableSettingExists(host::Table& table, const std::string& key) {
    try {
        table.GetProperties().Item(SettingKey(key));
        return true;
    } catch (const host::AutomationError&) {
        return false;
    }
}

// The result is 1 for -1 or for one of the listed words in English or German, in any case; any
// other text, and a value whose text cannot be read, gives 0.
int GetCheckboxValue(const host::Variant& value) {
    try {
        std::string t = value.ToText();
        // Val skips blanks and stops at the first character that cannot belong to a number, so "
        // -1x" gives 1, while "1" gives 0.
        if (text::Val(t) == -1.0) return 1;
        std::string lower = text::Lower(t);
        for (const char* word : {"true", "t", "wahr", "w"})
            if (lower == word) return 1;
    } catch (const host::AutomationError&) {
    }
    return 0;
}

}  // namespace kmdta::modTools
