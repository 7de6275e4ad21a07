#include "hostdb/TableImpl.h"

#include <cmath>

#include "host/AutomationError.h"
#include "hostdb/Codec.h"
#include "hostdb/Core.h"
#include "hostdb/Names.h"
#include "hostdb/RequestImpl.h"

namespace hostdb {
namespace {

using host::AutomationError;
using host::Variant;
namespace err = host::err;

// Index keys are read and bound back as SQLite gives them (integer, real or text), so
// that the comparison in SQL sees exactly the stored key.
Variant ReadKey(const Statement& st, int col) {
    switch (st.ColumnType(col)) {
        case SQLITE_INTEGER:
            return Variant(static_cast<long long>(st.Int(col)));
        case SQLITE_FLOAT:
            return Variant(st.Real(col));
        case SQLITE_NULL:
            return Variant(host::Null{});
        default:
            return Variant(st.Text(col));
    }
}

void BindKey(Statement& st, int pos, const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Long:
            st.Bind(pos, v.ToLong());
            break;
        case Variant::Type::Double:
            st.Bind(pos, v.ToDouble());
            break;
        case Variant::Type::Null:
            st.BindNull(pos);
            break;
        default:
            st.Bind(pos, v.ToText());
            break;
    }
}

// The row a bulk read stands on. The statement selects rid, oid and only the fields the
// requests can read (RowSelect); a field is read from it when a request first asks for it.
class StatementRow final : public expr::RowValues {
public:
    // columnOf[i]: the statement's column of field i, -1 when not selected.
    StatementRow(const Statement& st, const TableDef& def, std::vector<int> columnOf)
        : st_(st),
          def_(def),
          columnOf_(std::move(columnOf)),
          values_(def.fields.size()),
          have_(def.fields.size(), 0) {}
    void Next() { std::fill(have_.begin(), have_.end(), 0); }
    const Variant& Field(int index) const override {
        const auto i = static_cast<size_t>(index);
        if (!have_[i]) {
            // RowFields names every field a request reads from the row.
            if (columnOf_[i] < 0)
                throw AutomationError(
                    err::Storage, "hostdb",
                    "Interner Fehler: Feld " + def_.fields[i].name + " wurde nicht gelesen");
            values_[i] = ReadField(st_, columnOf_[i], def_.fields[i].type);
            have_[i] = 1;
        }
        return values_[i];
    }

private:
    const Statement& st_;
    const TableDef& def_;
    std::vector<int> columnOf_;
    mutable std::vector<Variant> values_;
    mutable std::vector<char> have_;
};

// "SELECT rid,oid,<the fields the requests read> FROM <table>" and where each field is in it.
struct RowSelect {
    std::string sql;
    std::vector<int> columnOf;
};

RowSelect SelectFor(const TableDef& def, const std::vector<const RequestImpl*>& requests) {
    std::vector<char> used(def.fields.size(), 0);
    for (const auto* r : requests) r->RowFields(def, used);
    RowSelect s{"SELECT rid,oid", std::vector<int>(def.fields.size(), -1)};
    int column = 2;
    for (size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) continue;
        s.sql += "," + Column(static_cast<int>(i));
        s.columnOf[i] = column++;
    }
    s.sql += " FROM " + def.Physical();
    return s;
}

}  // namespace

// SQLite stores a NaN as NULL; a buffer holding one is not what a new read would give.
bool TableImpl::StoredAsBuffered() const {
    for (const auto& v : values_)
        if (v.type() == Variant::Type::Double && std::isnan(v.ToDouble())) return false;
    return true;
}

// ---- fields ----

std::string FieldImpl::Name() const {
    return table_.Def().fields[static_cast<size_t>(index_)].name;
}
const Variant& FieldImpl::Value() const { return table_.CurrentValue(index_); }
void FieldImpl::SetValue(const Variant& value) { table_.SetCurrentValue(index_, value); }

FieldsImpl::FieldsImpl(TableImpl& table) : table_(table) {
    for (size_t i = 0; i < table.Def().fields.size(); ++i)
        fields_.push_back(std::make_unique<FieldImpl>(table, static_cast<int>(i)));
}

host::Field& FieldsImpl::Item(int index) {
    if (index < 0 || index >= Count())
        throw AutomationError(
            err::ItemNotFound, "hostdb",
            "Kein Feld an Position " + std::to_string(index) + " in '" + table_.Def().name + "'");
    return *fields_[static_cast<size_t>(index)];
}

host::Field& FieldsImpl::Item(std::string_view name) {
    const int i = table_.Def().FieldIndex(name);
    if (i < 0)
        throw AutomationError(
            err::ItemNotFound, "hostdb",
            "Unbekanntes Feld '" + table_.Def().name + "->" + std::string(name) + "'");
    return *fields_[static_cast<size_t>(i)];
}

bool FieldsImpl::Exists(std::string_view name) const { return table_.Def().FieldIndex(name) >= 0; }

// ---- table ----

TableImpl::TableImpl(Core& core, std::shared_ptr<TableDef> def)
    : core_(core),
      def_(std::move(def)),
      fields_(*this),
      properties_(core, PropertyScope::Table, std::to_string(def_->id), true),
      columns_(def_->ColumnList()) {}

std::string TableImpl::DisplayText(int) const {
    return def_->display.empty() ? def_->name : def_->display;
}

const IndexDef* TableImpl::Index() const {
    return indexName_.empty() ? nullptr : def_->FindIndex(indexName_);
}

std::string TableImpl::OrderBy(bool descending) const {
    const IndexDef* ix = Index();
    const char* dir = descending ? " DESC" : "";
    std::string s;
    if (ix)
        for (const auto& k : ix->keyExprs) s += k + dir + ",";
    return s + "rid" + dir;
}

// Every statement is built from catalogue positions only.
std::string TableImpl::Sql(Q q) const {
    const std::string from = " FROM " + def_->Physical();
    const IndexDef* ix = Index();
    std::string keys, lhs = "(", rhs = "(";
    if (ix)
        for (const auto& k : ix->keyExprs) {
            keys += (keys.empty() ? "" : ",") + k;
            lhs += k + ",";
            rhs += "?,";
        }
    lhs += "rid)";
    rhs += "?)";
    switch (q) {
        case kById:
            return "SELECT " + columns_ + from + " WHERE rid=? AND oid=?";
        case kByOid:
            return "SELECT rid," + columns_ + from + " WHERE oid=?";
        case kInsert: {
            std::string marks;
            for (size_t i = 0; i < def_->fields.size(); ++i) marks += ",?";
            return "INSERT INTO " + def_->Physical() + "(oid," + columns_ + ") VALUES(?" + marks +
                   ")";
        }
        case kDelete:
            return "DELETE" + from + " WHERE rid=? AND oid=?";
        case kExists:
            return "SELECT 1" + from + " WHERE rid=? AND oid=?";
        case kCount:
            return "SELECT count(*)" + from;
        case kKeys:
            return "SELECT " + (keys.empty() ? std::string("rid") : keys) + from +
                   " WHERE rid=? AND oid=?";
        case kTop:
            return "SELECT rid,oid" + from + " ORDER BY " + OrderBy(false) + " LIMIT 1";
        case kNext:
            return "SELECT rid,oid" + from + " WHERE " + lhs + ">" + rhs + " ORDER BY " +
                   OrderBy(false) + " LIMIT 1";
        case kPrev:
            return "SELECT rid,oid" + from + " WHERE " + lhs + "<" + rhs + " ORDER BY " +
                   OrderBy(true) + " LIMIT 1";
        case kSeek: {
            // Rows with an equal first key are in the order of the other keys: ordering by
            // those lets SQLite read the index in order instead of sorting the matches.
            std::string rest;
            if (ix)
                for (size_t k = 1; k < ix->keyExprs.size(); ++k) rest += ix->keyExprs[k] + ",";
            return "SELECT rid,oid" + from + " WHERE " + (ix ? ix->keyExprs.front() : "rid") +
                   "=? ORDER BY " + rest + "rid LIMIT 1";
        }
        case kQueries:
            break;
    }
    return {};
}

Statement& TableImpl::Stmt(Q q) const {
    Statement*& slot = stmts_[q];
    if (!slot) slot = &core_.Conn().Cached(Sql(q));
    slot->Reset();
    return *slot;
}

bool TableImpl::BufferCurrent() const {
    if (isNew_ || !loaded_ || loadedIn_ == 0 || loadedIn_ != core_.ReadSnapshot()) return false;
    for (char d : dirty_)
        if (d) return false;
    return true;
}

void TableImpl::Position(std::int64_t rid, std::string_view oid) {
    // Coming back to the record the buffer holds, unchanged: no need to read it again.
    const bool keep = hasRow_ && rid == rid_ && oid == oid_ && BufferCurrent();
    topPending_ = false;  // a new position replaces one put off
    rid_ = rid;
    oid_.assign(oid);
    hasRow_ = true;
    isNew_ = false;
    loaded_ = keep;
    if (!keep) dirty_.assign(def_->fields.size(), 0);
}

bool TableImpl::Take(Statement& st) {
    if (!st.Step()) {
        st.Reset();
        topPending_ = hasRow_ = isNew_ = loaded_ = false;
        return false;
    }
    Position(st.Int(0), st.TextView(1));
    st.Reset();
    return true;
}

void TableImpl::EnsureLoaded() const {
    if (isNew_ || loaded_) return;
    auto& st = Stmt(kById);
    st.Bind(1, rid_).BindRef(2, oid_);
    if (!st.Step()) {
        st.Reset();
        Gone();
    }
    values_.resize(def_->fields.size());
    for (size_t i = 0; i < values_.size(); ++i)
        ReadFieldInto(st, static_cast<int>(i), def_->fields[i].type, values_[i]);
    st.Reset();
    loaded_ = true;
    loadedIn_ = core_.ReadSnapshot();
}

// Inside a transaction the move is put off until something needs the position: the SEPA
// run goes to the top of its backup and archive after every insert and then prepares the
// next insert, which takes a position of its own. Meanwhile the table has no current record
// (hasRow_ false) and topPending_ is set.
//
// Invariant: a GoTop put off lands where it would have landed at once. It is carried out
// (Settle) before anything can change the rows or the order it depends on: every use of the
// position (RequireRow, Eof, Skip), Write and Delete, a change of index, and Begin, Commit
// and Rollback (Core), so that it never leaves its transaction; DeleteRecords runs in a
// transaction of its own. The only change that may pass it is an Insert of a prepared
// record, which takes the new record's position when it succeeds and changes nothing when
// it fails. Outside a transaction another connection may change the file at any time, so
// there it moves at once.
void TableImpl::GoTop(int) {
    if (core_.Depth() == 0) {
        Take(Stmt(kTop));
        return;
    }
    topPending_ = true;
    hasRow_ = isNew_ = loaded_ = false;
}

void TableImpl::Settle() {
    if (!topPending_) return;
    Take(Stmt(kTop));
}

void TableImpl::SettleOrForget() noexcept {
    try {
        Settle();
    } catch (...) {
        topPending_ = hasRow_ = isNew_ = loaded_ = false;
    }
}

bool TableImpl::Eof() const {
    const_cast<TableImpl*>(this)->Settle();  // table objects are never const themselves
    return !hasRow_;
}

std::optional<std::vector<Variant>> TableImpl::KeysOf() const {
    auto& st = Stmt(kKeys);
    st.Bind(1, rid_).BindRef(2, oid_);
    if (!st.Step()) {
        st.Reset();
        return std::nullopt;
    }
    std::vector<Variant> keys;
    if (Index())
        for (int i = 0; i < sqlite3_column_count(st.get()); ++i) keys.push_back(ReadKey(st, i));
    st.Reset();
    return keys;
}

// Moves to the record after (or before) the given key in the selected order. The keys are
// those of the record the table stood on, so this works even when that record is gone.
bool TableImpl::StepFrom(const std::vector<Variant>& keys, std::int64_t rid, bool forward) {
    auto& st = Stmt(forward ? kNext : kPrev);
    int pos = 1;
    for (const auto& k : keys) BindKey(st, pos++, k);
    st.Bind(pos, rid);
    return Take(st);
}

void TableImpl::Skip(int count, int) {
    RequireRow();
    if (count == 0) {
        ReadRecord();
        return;
    }
    const bool forward = count > 0;
    for (int n = forward ? count : -count; n > 0 && hasRow_; --n) {
        auto keys = KeysOf();
        if (!keys) Gone();
        StepFrom(*keys, rid_, forward);
    }
}

long TableImpl::RecordCount() const {
    auto& st = Stmt(kCount);
    st.Step();
    const long n = static_cast<long>(st.Int(0));
    st.Reset();
    return n;
}

void TableImpl::SetIndex(std::string_view name) {
    std::string chosen;
    if (!name.empty() && name != "0") {
        const IndexDef* ix = def_->FindIndex(name);
        if (!ix)
            throw AutomationError(
                err::ItemNotFound, "hostdb",
                "Unbekannter Index '" + std::string(name) + "' in '" + def_->name + "'");
        chosen = ix->name;
    }
    if (chosen == indexName_) return;
    Settle();  // the top of the old order
    indexName_ = std::move(chosen);
    for (int q = kFirstOrdered; q < kQueries; ++q) stmts_[q] = nullptr;
}

bool TableImpl::Seek(const Variant& key) {
    const IndexDef* ix = Index();
    if (!ix)
        throw AutomationError(err::InvalidArgument, "hostdb",
                              "Seek in '" + def_->name + "' braucht einen gewählten Index");
    const auto field = static_cast<size_t>(ix->fields.front());
    Variant k;
    try {
        k = ConvertToField(def_->fields[field].type, key);
    } catch (const AutomationError&) {
        topPending_ = hasRow_ = isNew_ = false;  // a key the field cannot hold matches no record
        return false;
    }
    auto& st = Stmt(kSeek);
    if (k.IsNull())
        st.Bind(1, static_cast<std::int64_t>(0));  // empty is 0, as in the index
    else
        BindField(st, 1, def_->fields[field].type, k);
    return Take(st);
}

bool TableImpl::FindOid(const std::string& oid, int) {
    // The record the table holds unchanged in this transaction is still there.
    if (hasRow_ && oid == oid_ && BufferCurrent()) return true;
    // The record is read with its id: it is nearly always read next.
    auto& st = Stmt(kByOid);
    st.BindRef(1, oid);
    if (!st.Step()) {
        st.Reset();
        return false;  // the table stays where it was
    }
    Position(st.Int(0), oid);
    if (!loaded_) {
        values_.resize(def_->fields.size());
        for (size_t i = 0; i < values_.size(); ++i)
            ReadFieldInto(st, static_cast<int>(i) + 1, def_->fields[i].type, values_[i]);
        loaded_ = true;
        loadedIn_ = core_.ReadSnapshot();
    }
    st.Reset();
    return true;
}

void TableImpl::GotoOid(const std::string& oid) {
    if (!FindOid(oid))
        throw AutomationError(
            err::RecordGone, "hostdb",
            "Der Datensatz " + oid + " ist in '" + def_->name + "' nicht (mehr) vorhanden");
}

std::string TableImpl::Oid() const {
    RequireRow();
    return isNew_ ? std::string() : oid_;
}

void TableImpl::RequireRow() const {
    // A prepared record needs no position; everything else does.
    if (!isNew_) const_cast<TableImpl*>(this)->Settle();
    if (!hasRow_ && !isNew_)
        throw AutomationError(err::NoCurrentRecord, "hostdb",
                              "Kein aktueller Datensatz in '" + def_->name + "'");
}

void TableImpl::Gone() const {
    throw AutomationError(err::RecordGone, "hostdb",
                          "Der Datensatz ist in '" + def_->name + "' nicht mehr vorhanden");
}

void TableImpl::ReadRecord() {
    RequireRow();
    if (isNew_) return;  // a prepared record has nothing stored to reload
    if (BufferCurrent()) return;
    loaded_ = false;
    EnsureLoaded();
    dirty_.assign(values_.size(), 0);
}

const Variant& TableImpl::CurrentValue(int field) const {
    RequireRow();
    EnsureLoaded();
    return values_[static_cast<size_t>(field)];
}

void TableImpl::SetCurrentValue(int field, const Variant& value) {
    RequireRow();
    EnsureLoaded();
    const auto i = static_cast<size_t>(field);
    if (HoldsFieldType(def_->fields[i].type, value))
        values_[i] = value;  // as converted already; reuses the buffer's storage
    else
        values_[i] = ConvertToField(def_->fields[i].type, value);
    dirty_[i] = 1;
}

std::vector<Variant> TableImpl::DefaultRecord(int) {
    std::vector<Variant> out;
    out.reserve(def_->fields.size());
    for (const auto& f : def_->fields) out.push_back(f.defaultValue);
    return out;
}

void TableImpl::SetRecord(const std::vector<Variant>& values) {
    if (values.size() != def_->fields.size())
        throw AutomationError(err::InvalidArgument, "hostdb",
                              "Der Datensatz für '" + def_->name + "' braucht " +
                                  std::to_string(def_->fields.size()) + " Werte");
    bool asStored = values_.size() == values.size();
    for (size_t i = 0; asStored && i < values.size(); ++i)
        asStored = HoldsFieldType(def_->fields[i].type, values[i]);
    if (asStored) {
        // Nothing to convert (a DefaultRecord, say): assigned in place, so the texts of the
        // buffer keep their storage for the values that follow.
        for (size_t i = 0; i < values.size(); ++i) values_[i] = values[i];
    } else {
        std::vector<Variant> converted;
        converted.reserve(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            converted.push_back(ConvertToField(def_->fields[i].type, values[i]));
        values_ = std::move(converted);
    }
    dirty_.assign(values_.size(), 1);
    isNew_ = true;
    loaded_ = false;  // the buffer no longer holds the stored record
}

void TableImpl::Insert(int) {
    RequireRow();
    EnsureLoaded();
    auto& st = Stmt(kInsert);
    std::string oid = NewOid();
    st.BindRef(1, oid);
    for (size_t i = 0; i < values_.size(); ++i)
        BindField(st, static_cast<int>(i) + 2, def_->fields[i].type, values_[i]);
    st.Run();
    Position(core_.Conn().LastInsertRowid(), std::move(oid));
    loaded_ = true;  // the buffer is what was stored
    loadedIn_ = StoredAsBuffered() ? core_.ReadSnapshot() : 0;
}

void TableImpl::Write(int flags) {
    RequireRow();
    if (isNew_) {
        Insert(flags);
        return;
    }
    std::string changed;  // e.g. "0,5," - the key of the cached statement
    for (size_t i = 0; i < dirty_.size(); ++i)
        if (dirty_[i]) changed += std::to_string(i) + ",";
    if (changed.empty()) {
        // Nothing changed: the record must still be there.
        auto& st = Stmt(kExists);
        st.Bind(1, rid_).BindRef(2, oid_);
        const bool there = st.Step();
        st.Reset();
        if (!there) Gone();
        return;
    }
    Statement*& slot = updates_[changed];
    if (!slot) {
        std::string set;
        for (size_t i = 0; i < dirty_.size(); ++i)
            if (dirty_[i]) set += (set.empty() ? "" : ",") + Column(static_cast<int>(i)) + "=?";
        slot = &core_.Conn().Cached("UPDATE " + def_->Physical() + " SET " + set +
                                    " WHERE rid=? AND oid=?");
    }
    Statement& st = *slot;
    st.Reset();
    int pos = 1;
    for (size_t i = 0; i < dirty_.size(); ++i)
        if (dirty_[i]) BindField(st, pos++, def_->fields[i].type, values_[i]);
    st.Bind(pos, rid_).BindRef(pos + 1, oid_);
    st.Run();
    if (core_.Conn().Changes() == 0) Gone();
    dirty_.assign(values_.size(), 0);
    if (!StoredAsBuffered()) loadedIn_ = 0;  // read it again next time
}

void TableImpl::Delete(int count) {
    RequireRow();
    if (isNew_) {  // dropping a prepared record
        isNew_ = false;
        loaded_ = false;
        return;
    }
    for (int n = 0; n < count && hasRow_; ++n) {
        auto keys = KeysOf();
        if (!keys) Gone();
        Stmt(kDelete).Bind(1, rid_).BindRef(2, oid_).Run();
        StepFrom(*keys, rid_, true);  // the next record becomes current, EOF after the last
    }
}

// The filter answers for every record before anything is deleted, so a failing filter
// changes nothing. Deleting record by record rewrites every page of the table and of its
// indexes in the log; when fewer records stay than go (the end of a SEPA run: the list is
// sent but for a few refused entries), the table is instead emptied in one statement, which
// hands its pages to the free list unwritten, and the records that stay are put back as
// they were: same rid, same oid, same values (copied through a table of the same column
// affinities). Either way the next new record gets the same rid.
void TableImpl::DeleteRecords(host::Request& filter, int) {
    const RequestImpl& request = AsImpl(filter);
    InTransaction(core_, [&] {
        RowSelect select = SelectFor(*def_, {&request});
        auto& scan = core_.Conn().Cached(select.sql);
        StatementRow row(scan, *def_, std::move(select.columnOf));
        const expr::EvalContext ctx{def_.get(), &row};
        std::vector<std::pair<std::int64_t, std::string>> accepted;
        std::vector<std::int64_t> staying;
        try {
            while (scan.Step()) {
                row.Next();
                if (request.Eval(ctx).ToBool())
                    accepted.emplace_back(scan.Int(0), scan.Text(1));
                else
                    staying.push_back(scan.Int(0));
            }
        } catch (...) {
            scan.Reset();
            throw;
        }
        scan.Reset();
        if (accepted.empty()) return;
        if (staying.size() < accepted.size()) {
            EmptyKeeping(staying);
            return;
        }
        auto& del = Stmt(kDelete);
        for (const auto& [rid, oid] : accepted) del.Bind(1, rid).BindRef(2, oid).Run();
    });
    if (hasRow_ && !isNew_ && !KeysOf()) hasRow_ = loaded_ = false;
}

void TableImpl::EmptyKeeping(const std::vector<std::int64_t>& staying) {
    Connection& conn = core_.Conn();
    const std::string table = def_->Physical();
    if (!staying.empty()) {
        conn.Exec("DROP TABLE IF EXISTS temp.kal_keep");
        conn.Exec("CREATE TEMP TABLE kal_keep AS SELECT * FROM " + table + " WHERE 0");
        auto& keep =
            conn.Cached("INSERT INTO temp.kal_keep SELECT * FROM " + table + " WHERE rid=?");
        for (const std::int64_t rid : staying) keep.Bind(1, rid).Run();
    }
    conn.Exec("DELETE FROM " + table);
    if (!staying.empty()) {
        conn.Exec("INSERT INTO " + table + " SELECT * FROM temp.kal_keep ORDER BY rid");
        conn.Exec("DROP TABLE temp.kal_keep");
    }
}

host::ValueGrid TableImpl::GetValues(const std::vector<host::RequestPtr>& requests, int maxRows,
                                     int, host::Request* filter) {
    std::vector<const RequestImpl*> columns;
    for (const auto& r : requests) columns.push_back(&AsImpl(*r));
    const RequestImpl* where = filter ? &AsImpl(*filter) : nullptr;

    host::ValueGrid grid(static_cast<int>(columns.size()));
    std::vector<const RequestImpl*> all = columns;
    if (where) all.push_back(where);
    RowSelect select = SelectFor(*def_, all);
    auto& st = core_.Conn().Cached(select.sql + " ORDER BY " + OrderBy(false));
    StatementRow row(st, *def_, std::move(select.columnOf));
    const expr::EvalContext ctx{def_.get(), &row};
    try {
        while ((maxRows < 0 || grid.Rows() < maxRows) && st.Step()) {
            row.Next();
            if (where && !where->Eval(ctx).ToBool()) continue;
            std::vector<Variant> values;
            values.reserve(columns.size());
            for (const auto* c : columns) values.push_back(c->Eval(ctx));
            grid.AddRow(st.Text(1), std::move(values));
        }
    } catch (...) {
        st.Reset();
        throw;
    }
    st.Reset();
    return grid;
}

}  // namespace hostdb
