// The current record of a table: its values in a buffer read when first needed, changed
// in place, prepared as a new record, inserted, written back and deleted.
#include <cmath>

#include "host/AutomationError.h"
#include "hostdb/Codec.h"
#include "hostdb/Core.h"
#include "hostdb/Names.h"
#include "hostdb/TableImpl.h"

namespace hostdb {

using host::AutomationError;
using host::Variant;
namespace err = host::err;

// SQLite stores a NaN as NULL; a buffer holding one is not what a new read would give.
bool TableImpl::StoredAsBuffered() const {
    for (const auto& v : values_)
        if (v.type() == Variant::Type::Double && std::isnan(v.ToDouble())) return false;
    return true;
}

bool TableImpl::BufferCurrent() const {
    if (isNew_ || !loaded_ || loadedIn_ == 0 || loadedIn_ != core_.ReadSnapshot()) return false;
    for (char d : dirty_)
        if (d) return false;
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
    // A stored record read in this transaction is what the database holds (no other
    // writer runs meanwhile): a value it has already needs no write.
    const bool stored =
        !isNew_ && !dirty_[i] && loadedIn_ != 0 && loadedIn_ == core_.ReadSnapshot();
    if (HoldsFieldType(def_->fields[i].type, value)) {
        if (stored && values_[i] == value) return;
        values_[i] = value;  // as converted already; reuses the buffer's storage
    } else {
        Variant converted = ConvertToField(def_->fields[i].type, value);
        if (stored && values_[i] == converted) return;
        values_[i] = std::move(converted);
    }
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

WriteBatch* TableImpl::HeldBatch() const {
    WriteBatch* batch = core_.Batch();
    return batch && WriteBatch::Takes(*def_) ? batch : nullptr;
}

void TableImpl::Insert(int) {
    RequireRow();
    EnsureLoaded();
    std::string oid = NewOid();
    std::int64_t rid = 0;
    if (WriteBatch* batch = HeldBatch()) {
        rid = batch->NewRid(*def_);
        batch->Insert(*def_, &Stmt(kInsert), rid, oid, values_);
    } else {
        auto& st = Stmt(kInsert);
        st.BindRef(1, oid);
        for (size_t i = 0; i < values_.size(); ++i)
            BindField(st, static_cast<int>(i) + 2, def_->fields[i].type, values_[i]);
        st.Run();
        rid = core_.Conn().LastInsertRowid();
    }
    const int keyField = KeyFieldOfIndex();
    AheadInserted(rid, oid, keyField >= 0 ? &values_[static_cast<size_t>(keyField)] : nullptr);
    Position(rid, std::move(oid));
    loaded_ = true;  // the buffer is what was stored
    loadedIn_ = StoredAsBuffered() ? core_.ReadSnapshot() : 0;
}

void TableImpl::Write(int flags) {
    RequireRow();
    if (isNew_) {
        Insert(flags);
        return;
    }
    Statement* update = queries_.Update(dirty_);
    if (!update) {
        // Nothing changed. A record read in this transaction is still there; where writes go
        // in batches, asking would send them.
        if (core_.Batch() && BufferCurrent()) return;
        // Otherwise the record must still be there.
        auto& st = Stmt(kExists);
        st.Bind(1, rid_).BindRef(2, oid_);
        const bool there = st.Step();
        st.Reset();
        if (!there) Gone();
        return;
    }
    if (WriteBatch* batch = HeldBatch()) {
        // Whether the record is still there is found when the batch is sent.
        batch->Update(*def_, update, dirty_, values_, rid_, oid_);
    } else {
        Statement& st = *update;
        int pos = 1;
        for (size_t i = 0; i < dirty_.size(); ++i)
            if (dirty_[i]) BindField(st, pos++, def_->fields[i].type, values_[i]);
        st.Bind(pos, rid_).BindRef(pos + 1, oid_);
        st.Run();
        if (core_.Conn().Changes() == 0) Gone();
    }
    AheadWritten();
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
    ForgetAhead();
    for (int n = 0; n < count && hasRow_; ++n) {
        auto keys = KeysOf();
        if (!keys) Gone();
        Stmt(kDelete).Bind(1, rid_).BindRef(2, oid_).Run();
        StepFrom(*keys, rid_, true);  // the next record becomes current, EOF after the last
    }
}

}  // namespace hostdb
