// The host objects above the tables: application, database, tables collection, parser.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "host/Host.h"
#include "hostdb/Core.h"
#include "hostdb/PersistVarsImpl.h"
#include "hostdb/PropertiesImpl.h"
#include "hostdb/expr/Node.h"

namespace hostdb {

// A view of the Core's catalogue that holds only a reference to it. Count and positions follow the
// order of Cat().Tables(), and each Item goes through core_.Table. Exists asks the catalogue's
// Find and makes no table object. Item(int) throws ItemNotFound for any index outside 0 to
// Count()-1.
class TablesImpl : public host::Tables {
public:
    explicit TablesImpl(Core& core) : core_(core) {}
    int Count() const override;
    host::TablePtr Item(int index) override;
    host::TablePtr Item(std::string_view name) override;
    bool Exists(std::string_view name) const override;

private:
    Core& core_;
};

// CreateRequest keeps compiled trees in compiled_ and hands each request the shared const tree.
// The whole cache is dropped when the catalogue's generation differs from compiledFor_, or once it
// holds 256 texts. For example, a 257th distinct text clears the other 256 before it is compiled.
class ParserImpl : public host::Parser {
public:
    explicit ParserImpl(Core& core) : core_(core), vars_(core) {}
    host::RequestPtr CreateRequest(std::string_view expression, int flags = 0) override;
    host::PersistVars& GetPersistVars() override { return vars_; }
    PersistVarsImpl& Vars() { return vars_; }

private:
    Core& core_;
    PersistVarsImpl vars_;
    // Compiled trees by expression text, for the catalogue they were resolved against:
    // a request made again from the same text (as a run does for every entry) is not
    // compiled again. Failures are not kept; they are raised again each time.
    std::unordered_map<std::string, std::shared_ptr<const expr::Node>> compiled_;
    // The catalogue generation that compiled_ belongs to. A different generation on the next
    // CreateRequest empties the cache and takes the new value.
    std::uint64_t compiledFor_ = 0;
};

// Owns the Core. Every other member is built on it, and the transaction, journal, run-lock and
// batch calls pass straight to it.
class DatabaseImpl : public host::Database {
public:
    DatabaseImpl(const std::string& file, bool create, bool rights);
    host::Tables& GetTables() override { return tables_; }
    host::Properties& GetProperties() override { return properties_; }
    host::Properties& GetPrivateProperties() override { return private_; }
    host::Parser& GetParser() override { return parser_; }
    bool HasDatabaseRights() const override { return core_.Rights(); }
    std::string DatabaseFileName() const override;
    void BeginTransaction() override { core_.Begin(); }
    void CommitTransaction() override { core_.Commit(); }
    void RollbackTransaction() override { core_.Rollback(); }
    void MakeDurable() override { core_.MakeDurable(); }
    std::string ReadJournal(std::string_view name) override { return core_.Journal(name); }
    void WriteJournal(std::string_view name, std::string_view value) override {
        core_.SetJournal(name, value);
    }

    bool TryLockRuns() override { return core_.TryLockRuns(); }
    void UnlockRuns() override { core_.UnlockRuns(); }
    // True only when the connection is to a server; a file database never batches.
    bool WorksInBatches() const override { return core_.Conn().OnServer(); }
    void BatchWrites() override { core_.BatchWrites(); }
    void SendWrites() override { core_.SendWritesAhead(); }

    Core& GetCore() { return core_; }
    ParserImpl& Parser() { return parser_; }

private:
    static std::string PlaceOf(Core& core);

    // Declared first on purpose. Members are initialised in declaration order, and the four
    // objects below bind to core_ while fileName_ is computed from it. Moving this line down would
    // hand them an unconstructed Core.
    Core core_;
    TablesImpl tables_;
    PropertiesImpl properties_;
    PropertiesImpl private_;
    ParserImpl parser_;
    // Fixed once by PlaceOf when the database is opened. For a server it is the start-up folder
    // plus the server's database name, and it does not follow later changes of the working folder.
    std::string fileName_;
};

// Owns the one DatabaseImpl. CoreOf in HostDb.cpp reaches the Core through Db() after a
// dynamic_cast. CreateExpressionEditor uses the factory set by SetExpressionEditorFactory.
class ApplicationImpl : public host::Application {
public:
    ApplicationImpl(const std::string& file, bool create, bool rights)
        : db_(file, create, rights) {}
    host::Database& GetDatabase() override { return db_; }
    std::unique_ptr<host::ExpressionEditor> CreateExpressionEditor() override;
    DatabaseImpl& Db() { return db_; }

private:
    DatabaseImpl db_;
};

}  // namespace hostdb
