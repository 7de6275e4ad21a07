#include "hostdb/WriteBatch.h"

#include <libpq-fe.h>

#include <algorithm>
#include <exception>
#include <system_error>

#include "host/AutomationError.h"
#include "hostdb/Codec.h"
#include "hostdb/Names.h"
#include "hostdb/PgConnection.h"

namespace hostdb {

using host::Variant;

namespace {

// How many record ids of a table are taken from its sequence at once.
constexpr std::int64_t kRidBlock = 1000;
// The statements a batch holds before it is sent: a group of writes that would pass a later
// write of the same record starts a statement of its own (WriteBatch::Join).
constexpr std::size_t kMaxGroups = 64;
// The arrays a statement hands to unnest(): a function takes at most 100 arguments.
constexpr std::size_t kMaxArrays = 100;

std::string TextArrays(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += ",CAST(? AS text[])";
    return s;
}

// ",a0,a1,..." for the columns of unnest's rows that hold values.
std::string ValueNames(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += ",a" + std::to_string(i);
    return s;
}

std::string ValueOf(const Dialect& sql, std::size_t a, FieldType type) {
    return "CAST(v.a" + std::to_string(a) + " AS " + ColumnType(sql, type) + ")";
}

}  // namespace

bool WriteBatch::Takes(const TableDef& def) { return def.fields.size() + 4 <= kMaxArrays; }

std::int64_t WriteBatch::NewRid(const TableDef& def) {
    const Ids& ids = rids_[def.id];
    if (ids.next > ids.last) TakeIds(def.id, def.Physical(), def.name, kRidBlock);
    return rids_[def.id].next++;
}

void WriteBatch::TakeIds(std::int64_t table, const std::string& physical, const std::string& name,
                         std::int64_t count) {
    // A block of ids in one step: nextval() and setval() cannot be interleaved with another
    // writer's, as no other writer runs while this one holds the write lock. Ids left of the
    // last block are given up.
    count = std::max(count, kRidBlock);
    auto& st = conn_.Cached(
        "SELECT setval(s, nextval(s) + ? - 1) FROM pg_get_serial_sequence(?, 'rid') AS s");
    st.Bind(1, count).Bind(2, physical);
    takingIds_ = true;
    try {
        if (!st.Step())
            throw host::AutomationError(host::err::Storage, "hostdb",
                                        "Die Tabelle '" + name + "' hat keine Folge");
        Ids& ids = rids_[table];
        ids.last = st.Int(0);
        ids.next = ids.last - count + 1;
        st.Reset();
    } catch (...) {
        takingIds_ = false;
        st.Reset();
        throw;
    }
    takingIds_ = false;
}

bool WriteBatch::HoldsChangeOf(std::int64_t table, std::int64_t rid) const {
    const auto it = touched_.find(Record{table, rid});
    return it != touched_.end() && it->second.wrote;
}

bool WriteBatch::Passes(std::size_t group, const Record& record, bool write) const {
    const auto it = touched_.find(record);
    if (it == touched_.end()) return false;
    const Touch& t = it->second;
    return t.group > group && (t.wrote || write);
}

void WriteBatch::Note(std::size_t group, const Record& record, bool write) {
    auto [it, made] = touched_.try_emplace(record, Touch{group, write});
    if (made) return;
    it->second.group = std::max(it->second.group, group);
    it->second.wrote = it->second.wrote || write;
}

template <typename MakeSql>
WriteBatch::Group& WriteBatch::Join(const void* shape, const std::string& table, std::size_t arrays,
                                    const Record& written, const std::optional<Record>& read,
                                    bool update, std::size_t& row, MakeSql&& sql) {
    auto found = groupOf_.find(shape);
    if (found != groupOf_.end() &&
        (Passes(found->second, written, true) || (read && Passes(found->second, *read, false)))) {
        // The write goes into a new statement of the same kind after the later one; the
        // batch is sent first only when it holds many statements already.
        if (groups_.size() >= kMaxGroups) Send();
        found = groupOf_.end();
    }
    std::size_t g = 0;
    if (found == groupOf_.end()) {
        g = groups_.size();
        Group group{sql(), table, {}, {}, 0, {}};
        if (update)
            group.cells.resize(arrays);
        else
            group.literals.resize(arrays);
        groups_.push_back(std::move(group));
        groupOf_[shape] = g;
    } else {
        g = found->second;
    }
    Note(g, written, true);
    if (read) Note(g, *read, false);
    if (update) updated_[written.table] = 1;
    Group& group = groups_[g];
    if (update) {
        // The same fields of the same record again: the later values replace the earlier.
        const auto [it, made] = group.rowOfRid.try_emplace(written.rid, group.rows);
        row = it->second;
        if (!made) return group;
        for (auto& cells : group.cells) cells.emplace_back();
    } else {
        row = group.rows;
    }
    ++group.rows;
    return group;
}

void WriteBatch::Update(const TableDef& def, const void* shape, const std::vector<char>& dirty,
                        const std::vector<Variant>& values, std::int64_t rid,
                        const std::string& oid) {
    std::size_t changed = 0;
    for (char d : dirty) changed += d ? 1 : 0;
    std::size_t row = 0;
    Group& group = Join(shape, def.name, changed + 2, {def.id, rid}, std::nullopt, true, row, [&] {
        const Dialect& sql = conn_.Sql();
        std::string set;
        std::size_t a = 0;
        for (std::size_t i = 0; i < dirty.size(); ++i)
            if (dirty[i]) {
                if (a) set += ',';
                set += Column(static_cast<int>(i)) + "=" + ValueOf(sql, a, def.fields[i].type);
                ++a;
            }
        return "UPDATE " + def.Physical() + " AS t SET " + set + " FROM unnest(" +
               TextArrays(changed).substr(1) + ",CAST(? AS bigint[]),CAST(? AS text[])) AS v(" +
               ValueNames(changed).substr(1) + ",r,o) WHERE t.rid=v.r AND t.oid=v.o";
    });
    std::size_t a = 0;
    for (std::size_t i = 0; i < dirty.size(); ++i)
        if (dirty[i]) group.cells[a++][row] = ServerFieldText(def.fields[i].type, values[i]);
    group.cells[a++][row] = NumberText(rid);
    group.cells[a][row] = oid;
}

void WriteBatch::Insert(const TableDef& def, const void* shape, std::int64_t rid,
                        const std::string& oid, const std::vector<Variant>& values) {
    const std::size_t n = def.fields.size();
    std::size_t row = 0;
    Group& group = Join(shape, def.name, n + 2, {def.id, rid}, std::nullopt, false, row, [&] {
        const Dialect& sql = conn_.Sql();
        std::string select;
        for (std::size_t i = 0; i < n; ++i) select += "," + ValueOf(sql, i, def.fields[i].type);
        return "INSERT INTO " + def.Physical() + "(rid,oid," + def.ColumnList() +
               ") SELECT v.r,v.o" + select + " FROM unnest(CAST(? AS bigint[]),CAST(? AS text[])" +
               TextArrays(n) + ") AS v(r,o" + ValueNames(n) + ")";
    });
    NoteNew(def);
    AppendArrayElement(group.literals[0], NumberText(rid));
    AppendArrayElement(group.literals[1], oid);
    for (std::size_t i = 0; i < n; ++i)
        AppendArrayElement(group.literals[i + 2], ServerFieldText(def.fields[i].type, values[i]));
}

void WriteBatch::Copy(const TableDef& def, const void* shape, const TableDef& source,
                      const std::vector<int>& from, const std::vector<Variant>& given,
                      std::int64_t rid, const std::string& oid, std::int64_t sourceRid,
                      const std::string& sourceOid) {
    const std::size_t n = given.size();
    std::size_t row = 0;
    Group& group =
        Join(shape, def.name, n + 4, {def.id, rid}, Record{source.id, sourceRid}, false, row, [&] {
            const Dialect& sql = conn_.Sql();
            std::string select;
            std::size_t a = 0;
            for (std::size_t i = 0; i < from.size(); ++i) {
                if (from[i] >= 0) {
                    select += ",s." + Column(from[i]);
                    continue;
                }
                select += "," + ValueOf(sql, a, def.fields[i].type);
                ++a;
            }
            return "INSERT INTO " + def.Physical() + "(rid,oid," + def.ColumnList() +
                   ") SELECT v.r,v.o" + select +
                   " FROM unnest(CAST(? AS bigint[]),CAST(? AS text[])" + TextArrays(n) +
                   ",CAST(? AS bigint[]),CAST(? AS text[])) AS v(r,o" + ValueNames(n) +
                   ",sr,so) JOIN " + source.Physical() + " AS s ON s.rid=v.sr AND s.oid=v.so";
        });
    NoteNew(def);
    AppendArrayElement(group.literals[0], NumberText(rid));
    AppendArrayElement(group.literals[1], oid);
    std::size_t a = 0;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (from[i] < 0) {
            AppendArrayElement(group.literals[a + 2],
                               ServerFieldText(def.fields[i].type, given[a]));
            ++a;
        }
    AppendArrayElement(group.literals[n + 2], NumberText(sourceRid));
    AppendArrayElement(group.literals[n + 3], sourceOid);
}

std::vector<std::string> WriteBatch::Arrays(Group& group) {
    std::vector<std::string> arrays;
    if (!group.cells.empty()) {
        for (const auto& cells : group.cells) {
            std::string literal;
            for (const auto& cell : cells) AppendArrayElement(literal, cell);
            arrays.push_back("{" + literal + "}");
        }
        return arrays;
    }
    for (auto& literal : group.literals) arrays.push_back("{" + std::move(literal) + "}");
    return arrays;
}

void WriteBatch::CheckChanged(const std::string& table, std::size_t rows, std::size_t changed) {
    if (changed == rows) return;
    conn_.MarkLost();
    throw host::AutomationError(host::err::Storage, "hostdb",
                                std::to_string(rows - std::min(changed, rows)) +
                                    " Datensätze in '" + table +
                                    "' waren beim Schreiben nicht mehr vorhanden; die Änderung "
                                    "wird nicht gespeichert");
}

void WriteBatch::Send() {
    Collect();
    if (groups_.empty() || holding_ || takingIds_) return;
    std::vector<Group> groups = std::move(groups_);
    Clear();
    ++sent_;
    for (Group& group : groups) {
        Statement& st = conn_.Cached(group.sql);
        const std::vector<std::string> arrays = Arrays(group);
        for (std::size_t i = 0; i < arrays.size(); ++i) st.Bind(static_cast<int>(i) + 1, arrays[i]);
        st.Run();
        CheckChanged(group.table, group.rows, static_cast<std::size_t>(conn_.Changes()));
    }
}

void WriteBatch::NoteNew(const TableDef& def) {
    auto [it, made] = inserted_.try_emplace(def.id);
    if (made) {
        it->second.physical = def.Physical();
        it->second.name = def.name;
    }
    ++it->second.count;
}

void WriteBatch::SendAhead() {
    Collect();
    if (groups_.empty()) return;
    // Taking ids would wait for the server: as many as this batch made are taken now, for
    // the writes that follow while the server works.
    for (const auto& [table, made] : inserted_) {
        const Ids& ids = rids_[table];
        if (ids.last - ids.next + 1 < made.count)
            TakeIds(table, made.physical, made.name, made.count);
    }
    std::vector<Group> groups = std::move(groups_);
    Clear();
    ++sent_;
    PGconn* pg = conn_.Server()->get();
    if (PQenterPipelineMode(pg) != 1) {
        conn_.MarkLost();  // the writes taken out of the batch are gone
        CheckResult(pg, nullptr, "pipeline");
    }
    inFlight_ = true;
    for (const Group& group : groups) flight_.push_back({group.table, group.rows});
    // Sending waits whenever the server has not yet read what came before, which it does
    // only once it has carried that out: a thread of its own sends, and has the connection
    // and the statements to itself until Collect takes them back. Where no thread can be
    // started, this one sends.
    sending_ = std::move(groups);
    auto send = [this, pg] {
        for (Group& group : sending_) {
            int params = 0;
            const std::string sql = NumberedPlaceholders(group.sql, params);
            const std::vector<std::string> arrays = Arrays(group);
            std::vector<const char*> values;
            values.reserve(arrays.size());
            for (const auto& a : arrays) values.push_back(a.c_str());
            if (PQsendQueryParams(pg, sql.c_str(), params, nullptr, values.data(), nullptr, nullptr,
                                  0) != 1)
                break;  // the connection failed: Collect finds the statements unanswered
        }
        PQpipelineSync(pg);
    };
    try {
        sender_ = std::thread(send);
    } catch (const std::system_error&) {
        send();
    }
}

// Every statement sent ahead answers with its result and an end (a null result); the sync
// at the end answers once. A failing statement makes the server skip the rest up to the
// sync (PGRES_PIPELINE_ABORTED) and abort the transaction.
void WriteBatch::Collect() {
    if (!inFlight_) return;
    if (sender_.joinable()) sender_.join();
    sending_.clear();
    PGconn* pg = conn_.Server()->get();
    std::exception_ptr failure;
    // A failure marks the transaction lost as well: the server has aborted it, or never
    // got the writes.
    auto fail = [&](PGresult* r) {  // null: the connection's own error
        conn_.MarkLost();
        try {
            CheckResult(pg, r, "step");  // frees r
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };
    bool synced = false;
    for (const InFlight& sent : flight_) {
        bool answered = false;
        while (!synced) {
            PGresult* r = PQgetResult(pg);
            if (!r) break;  // this statement's answer is complete
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_PIPELINE_SYNC) {  // the statements left were never sent
                PQclear(r);
                synced = true;
                break;
            }
            answered = true;
            if (status == PGRES_COMMAND_OK) {
                const char* n = PQcmdTuples(r);
                const auto changed =
                    static_cast<std::size_t>((n && *n) ? std::strtoll(n, nullptr, 10) : 0);
                PQclear(r);
                try {
                    CheckChanged(sent.table, sent.rows, changed);
                } catch (...) {
                    if (!failure) failure = std::current_exception();
                }
            } else if (status == PGRES_PIPELINE_ABORTED) {
                PQclear(r);
            } else {
                fail(r);
            }
        }
        if (!answered) fail(nullptr);
    }
    // The sync's answer; then the connection leaves pipeline mode.
    while (!synced) {
        PGresult* r = PQgetResult(pg);
        if (!r) break;
        synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
    }
    flight_.clear();
    inFlight_ = false;
    if (PQexitPipelineMode(pg) != 1) fail(nullptr);
    if (failure) std::rethrow_exception(failure);
}

void WriteBatch::Clear() noexcept {
    groups_.clear();
    groupOf_.clear();
    touched_.clear();
    inserted_.clear();
    updated_.clear();
}

void WriteBatch::Discard() noexcept {
    try {
        Collect();
    } catch (...) {
        // What was sent ahead is undone with the transaction as well.
    }
    Clear();
    ++sent_;  // what was held is gone: none of it is to be found any more
}

void WriteBatch::End() noexcept {
    Discard();
    rids_.clear();
    takingIds_ = false;
    holding_ = false;
}

}  // namespace hostdb
