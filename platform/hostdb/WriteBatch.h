// Writes of a transaction on a server held back and sent as one statement per kind of write
// and table, over arrays of rows (host::Database::BatchWrites). A payment run marks, backs
// up, archives and confirms every entry it sends; one round trip per write would make the
// server many times slower than the file.
//
// Invariants:
//  - The connection sends the batch before any other statement runs (PendingWrites), so
//    every read, write, savepoint and commit meets the held writes as if each had been made
//    at once; a rollback drops them. Two exceptions, both kept true by their callers: the
//    reads ahead of a table (TableAhead.cpp) read while writes are held and take the held
//    records' values from the writer; and taking record ids needs no writes.
//  - SendAhead sends the batch without waiting for the server (libpq's pipeline mode, from
//    a thread of its own that has the connection until the results are collected): the
//    server works on it while the program goes on, and the next statement first collects
//    its results. A failure found then raises from that statement, at the latest from the
//    commit.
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
#include <thread>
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

    bool Empty() const override {
        return !inFlight_ && (groups_.empty() || holding_ || takingIds_);
    }
    // Collects the results of a batch sent ahead, then sends the held writes and waits.
    void Send() override;
    // Starts sending the held writes and returns at once (SendAhead above).
    void SendAhead();
    void Discard() noexcept override;
    // The transaction ended: the record ids handed out ahead are given up, so that records
    // of a later transaction follow those another program made meanwhile.
    void End() noexcept;

    // While one lives, statements do not send the held writes first (they still collect a
    // batch sent ahead): for the reads ahead, which take care of the held records.
    class Holding {
    public:
        explicit Holding(WriteBatch& batch) : batch_(batch) { batch_.holding_ = true; }
        ~Holding() { batch_.holding_ = false; }
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;

    private:
        WriteBatch& batch_;
    };
    // Whether a held write changes the stored record (table id, rid); whether the table has
    // held new records or held changes at all.
    bool HoldsChangeOf(std::int64_t table, std::int64_t rid) const;
    bool HoldsNewRecordsOf(std::int64_t table) const { return inserted_.count(table) != 0; }
    bool HoldsChangesOf(std::int64_t table) const { return updated_.count(table) != 0; }
    // Counts the batches sent or dropped: a write held under one number has reached the
    // server, or was dropped with a rollback, once the number is another.
    std::uint64_t Sent() const { return sent_; }

    // Whether the table's writes can be held: a statement takes at most 100 arrays.
    static bool Takes(const TableDef& def);
    // A new record id of the table, taken from its sequence ahead, a block at a time. Only
    // while the write lock is held (Dialect::beginWrite), which every writer takes.
    std::int64_t NewRid(const TableDef& def);

    // Each write names its shape: the statement that would make it one by one, which stays
    // the same object for the same table and fields while the batch lasts. Writes of one
    // shape go into one statement.
    //
    // The changed fields (`dirty`) of the stored record (rid, oid).
    void Update(const TableDef& def, const void* shape, const std::vector<char>& dirty,
                const std::vector<host::Variant>& values, std::int64_t rid, const std::string& oid);
    // A new record with every field's value.
    void Insert(const TableDef& def, const void* shape, std::int64_t rid, const std::string& oid,
                const std::vector<host::Variant>& values);
    // A new record copied from the stored record (sourceRid, sourceOid) of `source`: each
    // field of `def` takes the field of `source` that `from` names, or, where `from` holds
    // -1, the next of `given` (converted to the field's type already).
    void Copy(const TableDef& def, const void* shape, const TableDef& source,
              const std::vector<int>& from, const std::vector<host::Variant>& given,
              std::int64_t rid, const std::string& oid, std::int64_t sourceRid,
              const std::string& sourceOid);

private:
    // One statement: an array parameter per column, one element per row. An insert's
    // arrays are array literals written as the rows come; an update keeps its cells, so
    // that a record it changes again takes the later values in its row.
    struct Group {
        std::string sql;
        std::string table;  // the host table's name, for the message
        std::vector<std::string> literals;
        std::vector<std::vector<std::optional<std::string>>> cells;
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
    // A statement sent ahead, whose result is still to be collected.
    struct InFlight {
        std::string table;
        std::size_t rows;
    };

    // The group of the latest statement of `shape` that the write joins; a new statement
    // (made with `sql()`) when there is none or the write would pass a later write of the
    // same record. `row` gets the row the write fills: a new one, or for an update of a
    // record the group changes already, that record's row.
    template <typename MakeSql>
    Group& Join(const void* shape, const std::string& table, std::size_t arrays,
                const Record& written, const std::optional<Record>& read, bool update,
                std::size_t& row, MakeSql&& sql);
    bool Passes(std::size_t group, const Record& record, bool write) const;
    void Note(std::size_t group, const Record& record, bool write);
    // The statement's array parameters as literals.
    static std::vector<std::string> Arrays(Group& group);
    // Raises when a statement changed another number of rows than it has.
    void CheckChanged(const std::string& table, std::size_t rows, std::size_t changed);
    // Collects the results of the batch sent ahead; raises the first failure among them.
    void Collect();
    void Clear() noexcept;

    Connection& conn_;
    std::vector<Group> groups_;
    std::unordered_map<const void*, std::size_t> groupOf_;  // the latest group of a shape
    std::unordered_map<Record, Touch, RecordHash> touched_;
    // The tables with held new records (their physical names and how many) and with held
    // changes, by id.
    struct NewRecords {
        std::string physical, name;
        std::int64_t count = 0;
    };
    std::unordered_map<std::int64_t, NewRecords> inserted_;
    std::unordered_map<std::int64_t, char> updated_;
    // Takes `count` more ids of the table ahead; a block at least.
    void TakeIds(std::int64_t table, const std::string& physical, const std::string& name,
                 std::int64_t count);
    void NoteNew(const TableDef& def);
    struct Ids {
        std::int64_t next = 0, last = -1;  // the ids taken and not yet handed out
    };
    std::unordered_map<std::int64_t, Ids> rids_;  // by table id
    std::vector<InFlight> flight_;
    std::vector<Group> sending_;  // the statements sent ahead, the sender's until collected
    std::thread sender_;          // sending them
    bool inFlight_ = false;
    bool holding_ = false;
    bool takingIds_ = false;
    std::uint64_t sent_ = 0;
};

}  // namespace hostdb
