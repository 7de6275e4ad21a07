// Writes of a transaction on a server held back and sent as one statement per kind of write
// and table, over arrays of rows (host::Database::BatchWrites). A payment run marks, backs
// up, archives and confirms every entry it sends; one round trip per write would make the
// server many times slower than the file.
//
// Invariants:
//  - The connection sends the batch before any other statement runs (PendingWrites), so
//    every read, write, savepoint and commit meets the held writes as if each had been made
//    at once; a rollback drops them.
//  - The held writes form groups, one statement each, sent in the order the groups were
//    made. A write joins the latest group of its kind only when no write of a later group has
//    touched the same record (one of the two writing it); otherwise it starts a new group
//    of its kind at the end. So every record meets its writes in the order they were made.
//    An update of a record its group changes already replaces that change (the same fields
//    get the later values).
//  - A group's statement must change exactly one row per write it holds. A record gone
//    since it was read makes the batch fail with err::Storage and marks the transaction lost
//    (Connection::MarkLost): it cannot be committed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/Variant.h"
#include "hostdb/Catalogue.h"
#include "hostdb/Sql.h"

namespace hostdb {

class WriteBatch final : public PendingWrites {
public:
    explicit WriteBatch(Connection& conn) : conn_(conn) {}
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    ~WriteBatch() { Discard(); }

    // Empty as well while the batch takes record ids, which need none of its writes sent.
    bool Empty() const override { return groups_.empty() || takingIds_; }
    void Send() override;
    void Discard() noexcept override;
    // The transaction ended: the record ids handed out ahead are given up, so that records
    // of a later transaction follow those another program made meanwhile.
    void End() noexcept;

    // Whether the table's writes can be held: a statement takes at most 100 arrays.
    static bool Takes(const TableDef& def);
    // A new record id of the table, taken from its sequence ahead, a block at a time. Only
    // while the write lock is held (Dialect::beginWrite), which every writer takes.
    std::int64_t NewRid(const TableDef& def);

    // The changed fields (`dirty`) of the stored record (rid, oid).
    void Update(const TableDef& def, const std::vector<char>& dirty,
                const std::vector<host::Variant>& values, std::int64_t rid, const std::string& oid);
    // A new record with every field's value.
    void Insert(const TableDef& def, std::int64_t rid, const std::string& oid,
                const std::vector<host::Variant>& values);
    // A new record copied from the stored record (sourceRid, sourceOid) of `source`: each
    // field of `def` takes the field of `source` that `from` names, or, where `from` holds
    // -1, the next of `given` (converted to the field's type already).
    void Copy(const TableDef& def, const TableDef& source, const std::vector<int>& from,
              const std::vector<host::Variant>& given, std::int64_t rid, const std::string& oid,
              std::int64_t sourceRid, const std::string& sourceOid);

private:
    // One statement: its array parameters hold one element per row. A record an update
    // changes again takes the later values in its row.
    struct Group {
        std::string sql;
        std::string table;  // the host table's name, for the message
        std::vector<std::vector<std::optional<std::string>>> arrays;
        std::size_t rows = 0;
        std::unordered_map<std::int64_t, std::size_t> rowOfRid;  // of an update
    };
    struct Touch {
        std::size_t group;  // the latest group that touched the record
        bool wrote;         // some group wrote it
    };
    struct Record {
        std::int64_t table, rid;
        bool operator==(const Record& other) const {
            return table == other.table && rid == other.rid;
        }
    };
    struct RecordHash {
        std::size_t operator()(const Record& r) const noexcept {
            return std::hash<std::int64_t>()(r.rid) * 31 + std::hash<std::int64_t>()(r.table);
        }
    };

    // The group of the statement `key` names, made with `sql()` when there is none; sends
    // the batch first when the write would pass a later write of the same record.
    // The row of the latest statement `key` names that the write fills; a new statement
    // (made with `sql()`) when there is none or the write would pass a later write of the
    // same record. An update of a record the group changes already gets that record's row.
    template <typename MakeSql>
    std::size_t Join(const std::string& key, const std::string& table, std::size_t arrays,
                     const Record& written, const std::optional<Record>& read, bool update,
                     MakeSql&& sql);
    Group* joined_ = nullptr;  // the group of the last Join
    bool Passes(std::size_t group, const Record& record, bool write) const;
    void Note(std::size_t group, const Record& record, bool write);
    void Clear() noexcept;

    Connection& conn_;
    std::vector<Group> groups_;
    std::unordered_map<std::string, std::size_t> groupOf_;
    std::unordered_map<Record, Touch, RecordHash> touched_;
    struct Ids {
        std::int64_t next = 0, last = -1;  // the ids taken and not yet handed out
    };
    std::unordered_map<std::int64_t, Ids> rids_;  // by table id
    bool takingIds_ = false;
};

}  // namespace hostdb
