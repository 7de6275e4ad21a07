#include "hostdb/WriteBatch.h"

#include <algorithm>

#include "host/AutomationError.h"
#include "hostdb/Codec.h"
#include "hostdb/Names.h"

namespace hostdb {

using host::Variant;

namespace {

// How many record ids of a table are taken from its sequence at once.
constexpr int kRidBlock = 1000;
// The statements a batch holds before it is sent: a group of writes that would pass a later
// write of the same record starts a statement of its own (WriteBatch::Join).
constexpr std::size_t kMaxGroups = 64;
// The arrays a statement hands to unnest(): a function takes at most 100 arguments.
constexpr std::size_t kMaxArrays = 100;

// An array literal: each element quoted, with quote and backslash escaped; NULL bare.
std::string ArrayLiteral(const std::vector<std::optional<std::string>>& elements) {
    std::string array = "{";
    for (const auto& e : elements) {
        if (array.size() > 1) array += ',';
        if (!e) {
            array += "NULL";
            continue;
        }
        array += '"';
        for (char c : *e) {
            if (c == '"' || c == '\\') array += '\\';
            array += c;
        }
        array += '"';
    }
    return array + "}";
}

std::string TextArrays(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += ",CAST(? AS text[])";
    return s;
}

// "a0,a1,..." for the columns of unnest's rows that hold values.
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
    Ids& ids = rids_[def.id];
    if (ids.next > ids.last) {
        // A block of ids in one step: nextval() and setval() cannot be interleaved with
        // another writer's, as no other writer runs while this one holds the write lock.
        auto& st = conn_.Cached(
            "SELECT setval(s, nextval(s) + ? - 1) FROM pg_get_serial_sequence(?, 'rid') AS s");
        st.Bind(1, static_cast<std::int64_t>(kRidBlock)).Bind(2, def.Physical());
        takingIds_ = true;
        try {
            if (!st.Step())
                throw host::AutomationError(host::err::Storage, "hostdb",
                                            "Die Tabelle '" + def.name + "' hat keine Folge");
            ids.last = st.Int(0);
            ids.next = ids.last - kRidBlock + 1;
            st.Reset();
        } catch (...) {
            takingIds_ = false;
            st.Reset();
            throw;
        }
        takingIds_ = false;
    }
    return ids.next++;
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
std::size_t WriteBatch::Join(const std::string& key, const std::string& table, std::size_t arrays,
                             const Record& written, const std::optional<Record>& read, bool update,
                             MakeSql&& sql) {
    auto found = groupOf_.find(key);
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
        groups_.push_back(Group{sql(), table, {}, 0, {}});
        groups_.back().arrays.resize(arrays);
        groupOf_[key] = g;
    } else {
        g = found->second;
    }
    Note(g, written, true);
    if (read) Note(g, *read, false);
    Group& group = groups_[g];
    joined_ = &group;
    if (update) {
        // The same fields of the same record again: the later values replace the earlier.
        const auto [it, made] = group.rowOfRid.try_emplace(written.rid, group.rows);
        if (!made) return it->second;
    }
    for (auto& array : group.arrays) array.emplace_back();
    return group.rows++;
}

void WriteBatch::Update(const TableDef& def, const std::vector<char>& dirty,
                        const std::vector<Variant>& values, std::int64_t rid,
                        const std::string& oid) {
    std::size_t changed = 0;
    for (char d : dirty) changed += d ? 1 : 0;
    const std::string key =
        "u" + std::to_string(def.id) + ":" + std::string(dirty.begin(), dirty.end());
    const std::size_t row =
        Join(key, def.name, changed + 2, {def.id, rid}, std::nullopt, true, [&] {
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
    auto& arrays = joined_->arrays;
    std::size_t a = 0;
    for (std::size_t i = 0; i < dirty.size(); ++i)
        if (dirty[i]) arrays[a++][row] = ServerFieldText(def.fields[i].type, values[i]);
    arrays[a++][row] = NumberText(rid);
    arrays[a][row] = oid;
}

void WriteBatch::Insert(const TableDef& def, std::int64_t rid, const std::string& oid,
                        const std::vector<Variant>& values) {
    const std::size_t n = def.fields.size();
    const std::size_t row = Join("i" + std::to_string(def.id) + ":" + std::to_string(n), def.name,
                                 n + 2, {def.id, rid}, std::nullopt, false, [&] {
                                     const Dialect& sql = conn_.Sql();
                                     std::string select;
                                     for (std::size_t i = 0; i < n; ++i)
                                         select += "," + ValueOf(sql, i, def.fields[i].type);
                                     return "INSERT INTO " + def.Physical() + "(rid,oid," +
                                            def.ColumnList() + ") SELECT v.r,v.o" + select +
                                            " FROM unnest(CAST(? AS bigint[]),CAST(? AS text[])" +
                                            TextArrays(n) + ") AS v(r,o" + ValueNames(n) + ")";
                                 });
    auto& arrays = joined_->arrays;
    arrays[0][row] = NumberText(rid);
    arrays[1][row] = oid;
    for (std::size_t i = 0; i < n; ++i)
        arrays[i + 2][row] = ServerFieldText(def.fields[i].type, values[i]);
}

void WriteBatch::Copy(const TableDef& def, const TableDef& source, const std::vector<int>& from,
                      const std::vector<Variant>& given, std::int64_t rid, const std::string& oid,
                      std::int64_t sourceRid, const std::string& sourceOid) {
    std::string key = "c" + std::to_string(def.id) + ":" + std::to_string(source.id);
    for (int f : from) key += "," + std::to_string(f);
    const std::size_t n = given.size();
    const std::size_t row =
        Join(key, def.name, n + 4, {def.id, rid}, Record{source.id, sourceRid}, false, [&] {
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
    auto& arrays = joined_->arrays;
    arrays[0][row] = NumberText(rid);
    arrays[1][row] = oid;
    std::size_t a = 0;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (from[i] < 0) {
            arrays[a + 2][row] = ServerFieldText(def.fields[i].type, given[a]);
            ++a;
        }
    arrays[n + 2][row] = NumberText(sourceRid);
    arrays[n + 3][row] = sourceOid;
}

void WriteBatch::Send() {
    std::vector<Group> groups = std::move(groups_);
    Clear();
    for (const Group& group : groups) {
        Statement& st = conn_.Cached(group.sql);
        for (std::size_t i = 0; i < group.arrays.size(); ++i)
            st.Bind(static_cast<int>(i) + 1, ArrayLiteral(group.arrays[i]));
        st.Run();
        const auto changed = static_cast<std::size_t>(conn_.Changes());
        if (changed != group.rows) {
            conn_.MarkLost();
            throw host::AutomationError(
                host::err::Storage, "hostdb",
                std::to_string(group.rows - std::min(changed, group.rows)) + " Datensätze in '" +
                    group.table +
                    "' waren beim Schreiben nicht mehr vorhanden; die Änderung wird nicht "
                    "gespeichert");
        }
    }
}

void WriteBatch::Clear() noexcept {
    joined_ = nullptr;
    groups_.clear();
    groupOf_.clear();
    touched_.clear();
}

void WriteBatch::Discard() noexcept { Clear(); }

void WriteBatch::End() noexcept {
    Clear();
    rids_.clear();
    takingIds_ = false;
}

}  // namespace hostdb
