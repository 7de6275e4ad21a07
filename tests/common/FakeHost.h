// A small in-memory host for the shared services: properties, private properties,
// persistent variables and tables that carry properties, with a switch that makes the next
// calls of a store fail. Everything else of the host interface is refused.
#pragma once

#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/AutomationError.h"
#include "host/Host.h"

namespace fake {

using host::AutomationError;
using host::Variant;

// Casting to unsigned char first keeps bytes above 127 from reaching tolower as negative values.
// Every name look-up in the fake compares the lower-cased forms, so matching ignores case.
inline std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Each part of the host interface the fake does not model calls this, so a test that strays into
// one gets error 5 instead of an invented answer.
[[noreturn]] inline void NotHere() {
    throw AutomationError(5, "fake", "not part of the fake host");
}

// A failure injected into a store: every call of the store raises it while it is set.
struct Failure {
    // While the optional holds an error, Check throws a copy of it; resetting the optional ends
    // the failure.
    std::optional<AutomationError> error;
    void Check() const {
        if (error) throw *error;
    }
};

class FakeProperty : public host::Property {
public:
    FakeProperty(std::string name, Variant value)
        : name_(std::move(name)), value_(std::move(value)) {}
    std::string Name() const override { return name_; }
    Variant Value() const override { return value_; }
    void SetValue(const Variant& v) override { value_ = v; }
    void Delete() override { NotHere(); }

private:
    std::string name_;
    Variant value_;
};

// Items keep the order they were added in. Item by index uses at(), so a bad index throws
// std::out_of_range rather than an AutomationError. Item by name returns the first
// case-insensitive match.
class FakeProperties : public host::Properties {
public:
    int Count() const override {
        fail.Check();
        return static_cast<int>(items.size());
    }
    host::Property& Item(int index) override {
        fail.Check();
        return *items.at(static_cast<size_t>(index));
    }
    host::Property& Item(std::string_view name) override {
        fail.Check();
        for (auto& p : items)
            if (Lower(p->Name()) == Lower(name)) return *p;
        throw AutomationError(host::err::ItemNotFound, "Properties", "Eigenschaft fehlt");
    }
    bool Exists(std::string_view name) const override {
        fail.Check();
        for (auto& p : items)
            if (Lower(p->Name()) == Lower(name)) return true;
        return false;
    }
    // Names longer than 30 characters are refused with error 5, but duplicates are not checked, so
    // a second Add of the same name leaves two entries and look-ups find the first.
    void Add(std::string_view name, const Variant& value) override {
        fail.Check();
        if (name.size() > 30) throw AutomationError(5, "Properties", "Name zu lang");
        items.push_back(std::make_unique<FakeProperty>(std::string(name), value));
    }

    // Test helpers.
    void Set(const std::string& name, const Variant& value) {
        // Set skips both the failure switch and the length limit, so a test can seed the store
        // even while a failure is armed.
        items.push_back(std::make_unique<FakeProperty>(name, value));
    }
    // Get ignores the failure switch and returns nullptr instead of throwing, so assertions still
    // work after an injected failure.
    const FakeProperty* Get(std::string_view name) const {
        for (auto& p : items)
            if (Lower(p->Name()) == Lower(name)) return p.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<FakeProperty>> items;
    // fail is checked by every interface method of the store, including Count and Exists, but not
    // by the test helpers.
    Failure fail;
};

class FakePersistVar : public host::PersistVar {
public:
    FakePersistVar(std::string name, Variant value, bool prot)
        : name_(std::move(name)), value_(std::move(value)), protected_(prot) {}
    std::string Name() const override { return name_; }
    Variant Value() const override { return value_; }
    void SetValue(const Variant& v) override { value_ = v; }
    bool Protected() const override { return protected_; }

private:
    std::string name_;
    Variant value_;
    bool protected_;
};

class FakePersistVars : public host::PersistVars {
public:
    // The look-up checks only fail and Add checks only addFail, so a test can make reading or
    // adding fail on its own.
    host::PersistVar& Item(std::string_view name) override {
        fail.Check();
        for (auto& v : items)
            if (Lower(v->Name()) == Lower(name)) return *v;
        throw AutomationError(host::err::ItemNotFound, "PersistVars", "Variable fehlt");
    }
    void Add(std::string_view name, const Variant& value, std::string_view table) override {
        addFail.Check();
        lastAddTable = std::string(table);
        items.push_back(std::make_unique<FakePersistVar>(std::string(name), value, false));
    }
    const FakePersistVar* Get(std::string_view name) const {
        for (auto& v : items)
            if (Lower(v->Name()) == Lower(name)) return v.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<FakePersistVar>> items;
    std::string lastAddTable = "<none>";
    Failure fail;     // the look-up
    Failure addFail;  // adding
};

class FakeParser : public host::Parser {
public:
    // Request creation is refused; the parser only hands out its persistent variables.
    host::RequestPtr CreateRequest(std::string_view, int) override { NotHere(); }
    host::PersistVars& GetPersistVars() override { return vars; }
    FakePersistVars vars;
};

// The table has no records: Eof is always true and RecordCount is 0. Only its properties work, and
// every navigation or record call throws through NotHere.
class FakeTable : public host::Table {
public:
    explicit FakeTable(std::string name) : name_(std::move(name)) {}
    std::string Name() const override { return name_; }
    std::string DisplayText(int) const override { return name_; }
    host::Fields& GetFields() override { NotHere(); }
    host::Properties& GetProperties() override { return props; }
    bool HasProperties() const override { return true; }
    void GoTop(int) override { NotHere(); }
    void Skip(int, int) override { NotHere(); }
    bool Eof() const override { return true; }
    long RecordCount() const override { return 0; }
    void SetIndex(std::string_view) override { NotHere(); }
    bool Seek(const Variant&) override { NotHere(); }
    bool FindOid(const std::string&, int) override { NotHere(); }
    void GotoOid(const std::string&) override { NotHere(); }
    std::string Oid() const override { NotHere(); }
    void ReadRecord() override { NotHere(); }
    void SetNavigationFilter(bool, int) override { NotHere(); }
    void SetNavigationOrder(bool, int) override { NotHere(); }
    std::vector<Variant> DefaultRecord(int) override { NotHere(); }
    void SetRecord(const std::vector<Variant>&) override { NotHere(); }
    void Insert(int) override { NotHere(); }
    void Write(int) override { NotHere(); }
    void Delete(int) override { NotHere(); }
    void DeleteRecords(host::Request&, int) override { NotHere(); }
    host::ValueGrid GetValues(const std::vector<host::RequestPtr>&, int, int,
                              host::Request*) override {
        NotHere();
    }

    FakeProperties props;

private:
    std::string name_;
};

// Table look-ups have no failure switch. Item returns the stored shared_ptr, so the caller gets
// the same object the test keeps in items.
class FakeTables : public host::Tables {
public:
    int Count() const override { return static_cast<int>(items.size()); }
    host::TablePtr Item(int index) override { return items.at(static_cast<size_t>(index)); }
    host::TablePtr Item(std::string_view name) override {
        for (auto& t : items)
            if (Lower(t->Name()) == Lower(name)) return t;
        throw AutomationError(host::err::ItemNotFound, "Tables", "Tabelle fehlt");
    }
    bool Exists(std::string_view name) const override {
        for (auto& t : items)
            if (Lower(t->Name()) == Lower(name)) return true;
        return false;
    }
    std::vector<std::shared_ptr<FakeTable>> items;
};

// Transactions do nothing, so a rollback does not undo writes. MakeDurable is the only call that
// fails, and only while durableFails is set.
class FakeDatabase : public host::Database {
public:
    host::Tables& GetTables() override { return tables; }
    host::Properties& GetProperties() override { return props; }
    host::Properties& GetPrivateProperties() override { return privateProps; }
    host::Parser& GetParser() override { return parser; }
    bool HasDatabaseRights() const override { return rights; }
    std::string DatabaseFileName() const override { return fileName; }
    void BeginTransaction() override {}
    void CommitTransaction() override {}
    void RollbackTransaction() override {}
    void MakeDurable() override {
        if (durableFails) throw host::AutomationError(host::err::Storage, "fake", "fsync failed");
    }
    // A missing journal entry reads as empty text, and writing empty text erases the entry, so
    // callers cannot tell empty from absent.
    std::string ReadJournal(std::string_view name) override {
        auto it = journal.find(std::string(name));
        return it == journal.end() ? std::string() : it->second;
    }
    void WriteJournal(std::string_view name, std::string_view value) override {
        if (value.empty())
            journal.erase(std::string(name));
        else
            journal[std::string(name)] = std::string(value);
    }

    std::map<std::string, std::string> journal;
    FakeTables tables;
    FakeProperties props;
    FakeProperties privateProps;
    FakeParser parser;
    bool rights = true;
    bool durableFails = false;  // MakeDurable raises a storage error
    std::string fileName = "/nowhere/test.kdb";
};

class FakeApplication : public host::Application {
public:
    // While fail is set, GetDatabase throws before any store is reached.
    host::Database& GetDatabase() override {
        fail.Check();
        return db;
    }
    // No expression editor is offered; callers get a null pointer.
    std::unique_ptr<host::ExpressionEditor> CreateExpressionEditor() override { return nullptr; }

    FakeDatabase db;
    Failure fail;
};

}  // namespace fake
