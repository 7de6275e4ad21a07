// Moving through a table in the order of its chosen index: to the top, on and back,
// to a key, to a record's id. Only the position changes; the record's values are read
// when first needed (TableRecord.cpp).
#include <optional>
#include <vector>

#include "host/AutomationError.h"
#include "hostdb/Codec.h"
#include "hostdb/Core.h"
#include "hostdb/TableImpl.h"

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

}  // namespace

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
    if (queries_.Index())
        for (int i = 0; i < st.ColumnCount(); ++i) keys.push_back(ReadKey(st, i));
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
    if (chosen == queries_.IndexName()) return;
    Settle();  // the top of the old order
    queries_.SetIndex(std::move(chosen));
}

bool TableImpl::Seek(const Variant& key) {
    const IndexDef* ix = queries_.Index();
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
    if (const auto* ahead = AheadKeyOf(k)) {
        if (!*ahead) {
            topPending_ = hasRow_ = isNew_ = loaded_ = false;
            return false;
        }
        Position((*ahead)->rid, (*ahead)->oid);
        return true;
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
    if (const auto* ahead = AheadRecordOf(oid)) {
        if (!*ahead) return false;  // the table stays where it was
        Position((*ahead)->rid, oid);
        if (!loaded_) {
            values_ = (*ahead)->values;
            loaded_ = true;
            loadedIn_ = core_.ReadSnapshot();
        }
        return true;
    }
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

}  // namespace hostdb
