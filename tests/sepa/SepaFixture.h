// A host database (a file or a database on the test server) with the demo's source tables,
// table settings, company data and bank data, and entries made to measure; the run goes through the
// entry object as the host calls it, with a scripted front end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "demo/DemoSchema.h"
#include "demo/Iban.h"
#include "entry/CKMDTA.h"
#include "host/ScriptedUI.h"
#include "hostdb/HostDb.h"
#include "support/Clock.h"
#include "support/Engines.h"
#include "support/Environment.h"
#include "support/Messages.h"
#include "support/ScratchFolder.h"

namespace kmdta::test {

// A scripted front end that can act between two exchange files.
class HookUI : public host::ScriptedUI {
public:
    // Called after the scripted DoEvents has done its own work, so a test can act each time a run
    // yields to the front end; if it is left empty, nothing extra happens.
    std::function<void()> onDoEvents;
    void DoEvents() override {
        ScriptedUI::DoEvents();
        if (onDoEvents) onDoEvents();
    }
};

// The defaults make one complete German direct debit, so a test names only the fields it varies
// through designated initialisers, as in {.name = "Bernd", .folge = "F"}.
struct Debit {
    std::string vorname = "Anna";
    std::string name = "Becker";
    // In cents. AddDebit stores it as host::Currency{cents * 100}, so the default 1000 goes into
    // the tables as Currency{100000}.
    long cents = 1000;
    std::string iban = demo::GermanIban("25050180", 1234567890);
    std::string bic = "SPKHDE2HXXX";
    host::Date datum = host::Date::FromParts(2030, 3, 1);
    std::string folge = "E";
    std::string kz = "L";
    std::string land = "DE";
    std::string strasse = "Lindenstraße 4";
    std::string plz = "30159";
    std::string ort = "Hannover";
    std::string mandat = "M-1";
    // Chooses which source table gets a row and where the mandate is looked up. "Mitglieder" keeps
    // the mandate on the member row; every other source keeps it on the address.
    std::string source = "Rechnungen";  // or "Mitglieder", "Erstattungen"
    std::string erstZeile = "Rechnung R-1";
    std::string zweitZeile = "Instrumentenmiete";
    std::string art = "CORE";
    host::Variant unterschrift = host::Variant(host::Date::FromParts(2021, 3, 1));
    std::string endToEndId;
};

// Ids of what AddDebit wrote.
struct DebitIds {
    // The Oid of the row in KMDTA_Lastschriften; source and address are the Oids of the rows it
    // points to.
    std::string entry;
    std::string source;
    std::string address;
};

// The fixture of every SEPA test, in the engine TestEngine() names: a file in the scratch
// folder, or a database on the test server whose add-on folders are those of the working
// folder, which is the scratch folder for the test either way.
class SepaFixtureBase : public ::testing::Test {
protected:
    virtual Engine TestEngine() const = 0;
    bool OnServer() const { return TestEngine() == Engine::PostgreSQL; }

    // GTEST_SKIP inside NewDatabase only returns from that function, so this check is needed
    // before any table is created in a database that was never opened.
    void SetUp() override {
        NewDatabase("sepa");
        if (IsSkipped()) return;
        demo::CreateDemoTables(*app_);
        demo::WriteDemoSettings(*app_);
        demo::WriteDemoBankData(dir_.string());
        UseScriptedUI();
    }
    // Tests call TearDown and SetUp themselves to give each case a fresh database, so every step
    // here tolerates running again. The front end is restored first and the add-on and application
    // are closed before the server database is dropped. The working folder is left (here_) before
    // the scratch folder is removed.
    void TearDown() override {
        if (ui_) host::SetUI(std::move(previousUi_));
        ui_ = nullptr;
        addon_.reset();
        app_.reset();
        if (OnServer() && !file_.empty()) DropPgTestDatabase(file_);
        file_.clear();
        here_.reset();
        scratch_.reset();
    }

    // An empty database, opened with database rights, in a new scratch folder that becomes
    // the working folder. Where the machine has no server, the test is skipped instead.
    void NewDatabase(const char* purpose) {
        // Emplacing replaces any scratch folder from an earlier SetUp, and dir_ follows the new
        // one.
        dir_ = scratch_.emplace(purpose).path();
        here_.emplace(dir_);
        const auto target = NewDatabaseTarget(TestEngine(), (dir_ / "test.kdb").string());
        if (!target) GTEST_SKIP() << PgUnavailableReason();
        file_ = *target;
        hostdb::CreateDatabase(file_);
        app_ = hostdb::OpenApplication(file_, {true});
    }
    void UseScriptedUI() {
        // ui_ keeps a raw pointer while the host owns the object after SetUI. The UI that SetUI
        // hands back is kept so TearDown can put it back.
        auto script = std::make_unique<HookUI>();
        ui_ = script.get();
        previousUi_ = host::SetUI(std::move(script));
    }

    host::Database& Db() { return app_->GetDatabase(); }
    host::TablePtr Table(const std::string& name) { return Db().GetTables().Item(name); }

    // Overwrites the property if it exists, otherwise adds it, so calling it twice with one name
    // leaves a single property.
    void SetDbProperty(const std::string& name, const std::string& value) {
        auto& props = Db().GetProperties();
        if (props.Exists(name))
            props.Item(name).SetValue(host::Variant(value));
        else
            props.Add(name, host::Variant(value));
    }

    // Starting from the table's default record leaves every field not listed at its default. The
    // Oid returned is the one the table reports after Insert.
    std::string Insert(host::Table& t,
                       const std::vector<std::pair<const char*, host::Variant>>& v) {
        t.SetRecord(t.DefaultRecord(0));
        for (const auto& [field, value] : v) t.GetFields().Item(field).SetValue(value);
        t.Insert(0);
        return t.Oid();
    }

    // Writes three rows: an address, a source row (member, refund or invoice) and the list entry
    // that points to both. The entry's DupCheck is the source Oid followed by "/R-1".
    DebitIds AddDebit(const Debit& d) {
        DebitIds ids;
        const std::string holder = d.vorname + " " + d.name;
        ids.address = Insert(*Table("Adressen"), {{"Name", host::Variant(d.name)},
                                                  {"Vorname", host::Variant(d.vorname)},
                                                  {"Strasse", host::Variant(d.strasse)},
                                                  {"PLZ", host::Variant(d.plz)},
                                                  {"Ort", host::Variant(d.ort)},
                                                  {"Land", host::Variant(d.land)},
                                                  {"Kontoinhaber", host::Variant(holder)},
                                                  {"IBAN", host::Variant(d.iban)},
                                                  {"BIC", host::Variant(d.bic)},
                                                  {"Mandat", host::Variant(d.mandat)}});
        const host::Currency betrag{d.cents * 100};
        std::string mandatTabelle = "Adressen", mandatOid = ids.address;
        if (d.source == "Mitglieder") {
            ids.source = Insert(*Table("Mitglieder"), {{"Name", host::Variant(d.name)},
                                                       {"Beitrag", host::Variant(betrag)}});
            mandatTabelle = "Mitglieder";
            mandatOid = ids.source;
        } else if (d.source == "Erstattungen") {
            ids.source = Insert(*Table("Erstattungen"), {{"AdresseOid", host::Variant(ids.address)},
                                                         {"Betrag", host::Variant(betrag)}});
        } else {
            ids.source = Insert(*Table(d.source), {{"Nummer", host::Variant("R-1")},
                                                   {"AdresseOid", host::Variant(ids.address)},
                                                   {"Betrag", host::Variant(betrag)}});
        }
        // The holder written as ZAHLER is vorname, a blank and name, so the default debit is
        // listed as "Anna Becker".
        ids.entry =
            Insert(*Table("KMDTA_Lastschriften"), {{"ZAHLER", host::Variant(holder)},
                                                   {"WAEHRUNG", host::Variant("EUR")},
                                                   {"BETRAG", host::Variant(betrag)},
                                                   {"ERSTZEILE", host::Variant(d.erstZeile)},
                                                   {"ZWEITZEILE", host::Variant(d.zweitZeile)},
                                                   {"HerkunftsTabelle", host::Variant(d.source)},
                                                   {"DupCheck", host::Variant(ids.source + "/R-1")},
                                                   {"IBAN", host::Variant(d.iban)},
                                                   {"SWIFTBIC", host::Variant(d.bic)},
                                                   {"Ausfuehrungsdatum", host::Variant(d.datum)},
                                                   {"Lastschriftfolge", host::Variant(d.folge)},
                                                   {"Lastschriftart", host::Variant(d.art)},
                                                   {"Mandat", host::Variant(d.mandat)},
                                                   {"Unterschrift", d.unterschrift},
                                                   {"MandatTabelle", host::Variant(mandatTabelle)},
                                                   {"MandatOid", host::Variant(mandatOid)},
                                                   {"ZahlungsinstrumenteKz", host::Variant(d.kz)},
                                                   {"EndToEndId", host::Variant(d.endToEndId)}});
        return ids;
    }

    // A new CKMDTA for each call, so nothing from an earlier run in the same test carries over.
    // The text CreateSepaLists returns is passed on unchanged.
    std::string Run(std::int32_t eZahlInst = 0) {
        addon_ = std::make_unique<CKMDTA>();
        return addon_->CreateSepaLists(*app_, eZahlInst);
    }
    bool Recover(std::int32_t eZahlInst = 0) {
        addon_ = std::make_unique<CKMDTA>();
        return addon_->RecoverSepaLastEntries(*app_, eZahlInst);
    }

    // Every record of a table: field name -> text, plus "Oid".
    using Row = std::map<std::string, std::string>;
    // Walks the table from GoTop to Eof after SetIndex(""), reading every field as text under its
    // name plus the record's Oid.
    std::vector<Row> Rows(const std::string& table) {
        auto t = Table(table);
        t->SetIndex("");
        std::vector<Row> rows;
        for (t->GoTop(0); !t->Eof(); t->Skip(1, 0)) {
            Row row{{"Oid", t->Oid()}};
            auto& f = t->GetFields();
            for (int i = 0; i < f.Count(); ++i) row[f.Item(i).Name()] = f.Item(i).Value().ToText();
            rows.push_back(std::move(row));
        }
        return rows;
    }
    // An Oid that is not found gives an empty Row; tests use this to see that an entry has left
    // the list.
    Row RowOf(const std::string& table, const std::string& oid) {
        for (auto& r : Rows(table))
            if (r["Oid"] == oid) return r;
        return {};
    }

    // The files below AddOns/KMDTA/<folder>, by name.
    std::vector<std::string> Files(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        // Passing the error_code makes a missing folder yield an empty list instead of an
        // exception. The names are sorted so tests can compare whole lists.
        for (const auto& e :
             std::filesystem::directory_iterator(dir_ / "AddOns" / "KMDTA" / folder, ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Xml(const std::string& name) {
        return Read(dir_ / "AddOns" / "KMDTA" / "Austauschdateien" / name);
    }
    // The search resumes one character after each hit, so overlapping hits count: "aa" in "aaa"
    // gives 2.
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }
    std::vector<std::string> Messages() const { return MessageTexts(*ui_); }

    FixedClock clock_;  // runs write the day of FixedClock::kInstant
    std::optional<ScratchFolder> scratch_;
    std::optional<ScopedWorkingFolder> here_;
    std::filesystem::path dir_;
    // Set by NewDatabase. When it is empty, TearDown drops no server database.
    std::string file_;  // what the host opens: the file or the server database's URI
    std::unique_ptr<host::Application> app_;
    std::unique_ptr<CKMDTA> addon_;
    HookUI* ui_ = nullptr;
    std::unique_ptr<host::UserInteraction> previousUi_;
};

// One test per engine:
//     INSTANTIATE_TEST_SUITE_P(Engines, X, kAllEngines, EngineName);
class SepaFixture : public SepaFixtureBase, public ::testing::WithParamInterface<Engine> {
protected:
    // The engine comes from the test parameter that INSTANTIATE_TEST_SUITE_P supplies.
    Engine TestEngine() const override { return GetParam(); }
};

}  // namespace kmdta::test
