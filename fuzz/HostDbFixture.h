// A host database of the fuzz process with one source table "Quelle" holding a field of
// each type and one record, made once and used by every input.
#pragma once

#include <memory>

#include "FuzzSupport.h"
#include "host/Host.h"
#include "hostdb/HostDb.h"

namespace kmdta::fuzz {

inline host::Application& FuzzHost() {
    static const std::unique_ptr<host::Application> app = [] {
        const std::string file = (ScratchDir() / "fuzz.kdb").string();
        hostdb::CreateDatabase(file);
        auto a = hostdb::OpenApplication(file, {true});
        hostdb::AddTable(*a, "Quelle",
                         {{"Name", "text", ""},
                          {"Zahl", "number", "0"},
                          {"Betrag", "currency", "0"},
                          {"Datum", "date", ""},
                          {"Ja", "boolean", ""}});
        hostdb::SetCompanyData(*a, "Name", "Muster GmbH");
        hostdb::SetCompanyData(*a, "IBAN", "DE02120300000000202051");
        auto t = a->GetDatabase().GetTables().Item("Quelle");
        t->SetRecord(t->DefaultRecord());
        auto& f = t->GetFields();
        f.Item("Name").SetValue("Müller \"Bau\"");
        f.Item("Zahl").SetValue("12,5");
        f.Item("Betrag").SetValue("1234,56");
        f.Item("Datum").SetValue("05.03.2024");
        f.Item("Ja").SetValue(true);
        t->Insert();
        return a;
    }();
    return *app;
}

}  // namespace kmdta::fuzz
