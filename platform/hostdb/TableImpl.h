// One host table: its fields, properties, navigation in the order of the selected index,
// and its own current record, a row buffer kept in memory. Expressions read field values
// from that buffer (CurrentValue).
//
// The work is spread by job: TableImpl.cpp the object and its fields, TableQueries the SQL,
// TableCursor.cpp the movement, TableRecord.cpp the current record and its changes,
// TableCopy.cpp a record copied from another table in one statement, TableBulkRead.cpp and
// TableBulkDelete.cpp the statements over many records (BulkRows), TableSelect.cpp the
// read-only questions in SQL (host::Query), TableAhead.cpp the records and keys read ahead
// on a server.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/Host.h"
#include "hostdb/Catalogue.h"
#include "hostdb/PropertiesImpl.h"
#include "hostdb/TableQueries.h"

namespace hostdb {

class Core;
class TableImpl;
class WriteBatch;

class FieldImpl : public host::Field {
public:
    FieldImpl(TableImpl& table, int index) : table_(table), index_(index) {}
    std::string Name() const override;
    const host::Variant& Value() const override;
    void SetValue(const host::Variant& value) override;

private:
    void RequireExists() const;
    TableImpl& table_;
    int index_;
};

class FieldsImpl : public host::Fields {
public:
    explicit FieldsImpl(TableImpl& table);
    // Follows the table's definition: a field added later is counted at once.
    int Count() const override;
    host::Field& Item(int index) override;
    host::Field& Item(std::string_view name) override;
    bool Exists(std::string_view name) const override;

private:
    // Field objects are made as positions are first asked for and never dropped, so that a
    // reference handed out stays valid even when a rollback takes an added field back.
    host::Field& At(int index);
    TableImpl& table_;
    std::vector<std::unique_ptr<FieldImpl>> fields_;
};

class TableImpl : public host::Table {
public:
    TableImpl(Core& core, std::shared_ptr<TableDef> def);

    std::string Name() const override { return def_->name; }
    std::string DisplayText(int flags = 0) const override;
    host::Fields& GetFields() override { return fields_; }
    host::Properties& GetProperties() override { return properties_; }
    bool HasProperties() const override { return true; }

    void GoTop(int flags = 0) override;
    void Skip(int count = 1, int flags = 0) override;
    bool Eof() const override;
    long RecordCount() const override;
    void SetIndex(std::string_view name) override;
    bool Seek(const host::Variant& key) override;

    bool FindOid(const std::string& oid, int flags = 0) override;
    // TableAhead.cpp
    void ReadAhead(const std::vector<std::string>& oids) override;
    void ReadKeysAhead(const std::vector<host::Variant>& keys) override;
    void GotoOid(const std::string& oid) override;
    std::string Oid() const override;
    void ReadRecord() override;
    void SetNavigationFilter(bool, int) override {}
    void SetNavigationOrder(bool, int) override {}

    std::vector<host::Variant> DefaultRecord(int flags = 0) override;
    void SetRecord(const std::vector<host::Variant>& values) override;
    void Insert(int flags = 0) override;
    void Write(int flags = 0) override;
    void Delete(int count = 1) override;
    void DeleteRecords(host::Request& filter, int flags = 0) override;
    void InsertCopy(host::Table& source, const std::vector<std::string>& names,
                    const FieldValues& values) override;

    host::ValueGrid GetValues(const std::vector<host::RequestPtr>& requests, int maxRows, int flags,
                              host::Request* filter) override;
    void ReadValues(const std::vector<host::RequestPtr>& requests, int flags, host::Request* filter,
                    const RowVisitor& visit) override;
    // Both reads: the matching rows in index order, each handed to `visit`.
    void ReadRows(const std::vector<host::RequestPtr>& requests, int maxRows, host::Request* filter,
                  const RowVisitor& visit, bool ownStatement);
    // TableSelect.cpp
    host::QueryPtr Select(std::string_view sql) override;

    // The current record's value of a field; err::NoCurrentRecord when there is none.
    const host::Variant& CurrentValue(int field) const;
    void SetCurrentValue(int field, const host::Variant& value);
    const TableDef& Def() const { return *def_; }
    // After the table's fields changed (a field added, or an addition rolled back): the
    // statements and the record buffer follow the new definition.
    void SchemaChanged();

    // Carries out a GoTop that was put off (see GoTop); nothing when there is none.
    void Settle();
    // The same for a rollback: a GoTop that fails leaves the table without a record.
    void SettleOrForget() noexcept;

private:
    // How InsertCopy copies a list of fields from one table into this one (TableCopy.cpp).
    struct CopyPlan {
        std::int64_t sourceId = 0;
        size_t sourceFields = 0, targetFields = 0;  // the definitions it was made for
        std::vector<std::string> names, givenNames;
        // The parameters after the new id, in field order: a default, or a value given.
        struct Bound {
            FieldType type;
            int given;                   // index into the values given; -1: the default
            host::Variant defaultValue;  // converted to the field's type
        };
        std::vector<Bound> bound;
        // Per field of this table: the source field it copies, or -1 for the next bound value.
        std::vector<int> from;
        Statement* statement = nullptr;
    };
    std::optional<CopyPlan> PlanCopy(TableImpl& from, const std::vector<std::string>& names,
                                     const FieldValues& values);
    std::optional<CopyPlan> copyPlan_;

    using enum TableQueries::Q;
    Statement& Stmt(TableQueries::Q q) const { return queries_.Get(q); }

    // Positions on the row (rid, oid) the statement stands on; false (EOF) when the
    // statement has no row. Resets the statement. Field values are read when first needed.
    bool Take(Statement& st);
    void Position(std::int64_t rid, std::string_view oid);
    void EnsureLoaded() const;
    // True when the buffer holds the stored record unchanged and nothing can have changed
    // it in the file since it was read (see Core::ReadSnapshot).
    bool BufferCurrent() const;
    bool StoredAsBuffered() const;
    std::optional<std::vector<host::Variant>> KeysOf() const;  // of the current record
    bool StepFrom(const std::vector<host::Variant>& keys, std::int64_t rid, bool forward);
    void RequireRow() const;
    [[noreturn]] void Gone() const;
    // Deletes every record but those with the given rids, which stay exactly as they are.
    void EmptyKeeping(const std::vector<std::int64_t>& staying);
    void DeleteOnServer(const std::vector<std::int64_t>& rids);

    // Records and keys read ahead (TableAhead.cpp), valid while the transaction's read
    // snapshot they were read under lasts (Core::ReadSnapshot). A write of this table keeps
    // them true: a record written is kept as written; a record or key made by an insert is
    // added, or the keys are dropped; a deletion drops all.
    struct AheadRecord {
        std::int64_t rid = 0;
        std::vector<host::Variant> values;
    };
    // By object id; nullopt: no record has it.
    std::unordered_map<std::string, std::optional<AheadRecord>> ahead_;
    std::uint64_t aheadIn_ = 0;
    struct AheadKey {
        std::int64_t rid = 0;
        std::string oid;
    };
    // By the key as the index compares it, the first record of the selected index
    // (aheadIndex_); nullopt: none.
    std::unordered_map<std::string, std::optional<AheadKey>> aheadKeys_;
    std::string aheadIndex_;
    std::uint64_t aheadKeysIn_ = 0;
    // The keys in index heldKeysIndex_ of the new records held back in a batch
    // (WriteBatch::Sent() heldKeysIn_), which the server cannot tell yet; complete when every
    // new record held back since has its key here.
    std::unordered_map<std::string, AheadKey> heldKeys_;
    std::string heldKeysIndex_;
    std::uint64_t heldKeysIn_ = 0;
    bool heldKeysComplete_ = false;
    // The record read ahead for `oid`; null when it was not read ahead.
    const std::optional<AheadRecord>* AheadRecordOf(const std::string& oid) const;
    // Whether the key is answered ahead; `found` then tells the record (nullopt: none).
    const std::optional<AheadKey>* AheadKeyOf(const host::Variant& key) const;
    // The text key of the selected index's first field for a value; nullopt when the index
    // is not one of one text field.
    std::optional<std::string> AheadKeyText(const host::Variant& key) const;
    // The batch this table's writes go into while the transaction holds them back; null
    // when they are made at once.
    WriteBatch* HeldBatch() const;
    // The field whose keys are read ahead, when the selected index is theirs; -1 otherwise.
    int AheadKeyField() const;
    // The first field of the selected index when it is the one text field the keys read
    // ahead can be of; -1 otherwise.
    int KeyFieldOfIndex() const;
    // Keep what was read ahead true after this table's writes: the current record written
    // (before its changes are marked clean), or a new record inserted with `keyValue` in
    // AheadKeyField (null: not known).
    void AheadWritten();
    void AheadInserted(std::int64_t rid, const std::string& oid, const host::Variant* keyValue);
    void ForgetAhead() noexcept;

    Core& core_;
    std::shared_ptr<TableDef> def_;
    FieldsImpl fields_;
    PropertiesImpl properties_;
    TableQueries queries_;
    size_t fieldCount_ = 0;  // the fields the statements and buffers were made for

    bool topPending_ = false;             // a GoTop put off; hasRow_ is false meanwhile
    bool hasRow_ = false;                 // positioned on a stored record
    bool isNew_ = false;                  // buffer holds a record prepared by SetRecord
    mutable bool loaded_ = false;         // values_ holds the stored record rid_
    mutable std::uint64_t loadedIn_ = 0;  // Core::ReadSnapshot() when values_ was read
    std::int64_t rid_ = 0;
    std::string oid_;
    mutable std::vector<host::Variant> values_;
    std::vector<char> dirty_;
};

}  // namespace hostdb
