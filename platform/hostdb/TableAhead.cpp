// Records and keys read ahead on a server (host::Table::ReadAhead, ReadKeysAhead): one
// statement answers a thousand lookups that would each wait for the server. They are kept
// only inside the transaction they were read in, whose write lock keeps every other program
// from changing them (Core::ReadSnapshot); this table's own writes keep them true.
#include "hostdb/Codec.h"
#include "hostdb/Core.h"
#include "hostdb/PgConnection.h"
#include "hostdb/TableImpl.h"

namespace hostdb {

using host::Variant;

namespace {

// Ids or keys per statement.
constexpr size_t kAheadChunk = 2000;
// The records of a table kept read ahead at most.
constexpr size_t kAheadKept = 4096;

// An array literal of texts, the items [begin, end).
std::string TextArray(const std::vector<std::string>& items, size_t begin, size_t end) {
    std::string inner;
    for (size_t i = begin; i < end; ++i) AppendArrayElement(inner, items[i]);
    return "{" + inner + "}";
}

// "t.c0,t.c1,..." of a column list.
std::string Prefixed(const std::string& columns) {
    std::string out = "t.";
    for (char c : columns) {
        out += c;
        if (c == ',') out += "t.";
    }
    return out;
}

// A text key as the server's index compares it: lower() under the "C" collation changes A to
// Z only (Dialect::TextKey).
std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

void TableImpl::ReadAhead(const std::vector<std::string>& oids) {
    const std::uint64_t snapshot = core_.ReadSnapshot();
    if (!core_.Conn().OnServer() || snapshot == 0) return;
    // What was read ahead before stays for records asked for again (the same mandate for
    // many entries), unless it was read in another transaction or would grow too large.
    if (aheadIn_ != snapshot || ahead_.size() + oids.size() > kAheadKept) ahead_.clear();
    aheadIn_ = 0;  // answers nothing until the read has ended: a failed one leaves nothing
    std::vector<std::string> wanted;
    wanted.reserve(oids.size());
    for (const auto& oid : oids)
        if (ahead_.emplace(oid, std::nullopt).second) wanted.push_back(oid);
    // Read without sending the writes held back: a record one of them changes keeps the
    // values this table wrote, or, when they are not kept here, is left to FindOid; an id
    // not found may be a new record held back, which FindOid finds once it is sent.
    WriteBatch* batch = core_.Batch();
    std::optional<WriteBatch::Holding> holding;
    if (batch) holding.emplace(*batch);
    const bool newHeld = batch && batch->HoldsNewRecordsOf(def_->id);
    Statement& st = core_.Conn().Cached("SELECT t.rid,t.oid," + Prefixed(def_->ColumnList()) +
                                        " FROM unnest(CAST(? AS text[])) AS w(o) JOIN " +
                                        def_->Physical() + " AS t ON t.oid=w.o");
    const size_t n = def_->fields.size();
    for (size_t begin = 0; begin < wanted.size(); begin += kAheadChunk) {
        const size_t end = std::min(wanted.size(), begin + kAheadChunk);
        std::vector<std::string> left;  // found, but changed by a write held back
        st.Reset();
        st.Bind(1, TextArray(wanted, begin, end));
        while (st.Step()) {
            const std::int64_t rid = st.Int(0);
            std::string oid(st.TextView(1));
            if (batch && batch->HoldsChangeOf(def_->id, rid)) {
                left.push_back(std::move(oid));
                continue;
            }
            AheadRecord record;
            record.rid = rid;
            record.values.resize(n);
            for (size_t i = 0; i < n; ++i)
                ReadFieldInto(st, static_cast<int>(i) + 2, def_->fields[i].type, record.values[i]);
            ahead_[oid] = std::move(record);
        }
        st.Reset();
        for (const auto& oid : left) ahead_.erase(oid);
        if (newHeld)
            for (size_t i = begin; i < end; ++i)
                if (const auto it = ahead_.find(wanted[i]); it != ahead_.end() && !it->second)
                    ahead_.erase(it);
    }
    aheadIn_ = snapshot;
}

void TableImpl::ReadKeysAhead(const std::vector<Variant>& keys) {
    const std::uint64_t snapshot = core_.ReadSnapshot();
    if (!core_.Conn().OnServer() || snapshot == 0) return;
    aheadKeys_.clear();
    aheadKeysIn_ = 0;
    aheadIndex_.clear();
    if (KeyFieldOfIndex() < 0) return;
    const IndexDef* ix = queries_.Index();
    std::vector<std::string> wanted;
    for (const auto& key : keys) {
        Variant k;
        try {
            k = ConvertToField(FieldType::Text, key);
        } catch (const host::AutomationError&) {
            continue;  // Seek finds nothing for it without asking
        }
        if (auto text = AheadKeyText(k); text && aheadKeys_.emplace(*text, std::nullopt).second)
            wanted.push_back(std::move(*text));
    }
    // Read without sending the writes held back, unless one of them changes records of this
    // table, whose keys the server does not know yet; new records held back are known here
    // (heldKeys_).
    WriteBatch* batch = core_.Batch();
    std::optional<WriteBatch::Holding> holding;
    const bool heldKnown = batch && heldKeysIn_ == batch->Sent() && heldKeysComplete_ &&
                           heldKeysIndex_ == queries_.IndexName();
    if (batch && !batch->HoldsChangesOf(def_->id) &&
        (!batch->HoldsNewRecordsOf(def_->id) || heldKnown))
        holding.emplace(*batch);
    const std::string& key = ix->keyExprs.front();
    // Each key looked up in the index on its own, whatever plan the server keeps for the
    // statement: the first record of the key is the index's first entry for it.
    Statement& st = core_.Conn().Cached(
        "SELECT w.k,x.rid,x.oid FROM unnest(CAST(? AS text[])) AS w(k) CROSS JOIN LATERAL "
        "(SELECT rid,oid FROM " +
        def_->Physical() + " WHERE " + key + " = w.k ORDER BY rid LIMIT 1) AS x");
    for (size_t begin = 0; begin < wanted.size(); begin += kAheadChunk) {
        st.Reset();
        st.Bind(1, TextArray(wanted, begin, std::min(wanted.size(), begin + kAheadChunk)));
        while (st.Step()) aheadKeys_[std::string(st.TextView(0))] = AheadKey{st.Int(1), st.Text(2)};
        st.Reset();
    }
    if (holding && heldKnown)
        for (auto& [text, record] : aheadKeys_)
            if (!record)
                if (const auto held = heldKeys_.find(text); held != heldKeys_.end())
                    record = held->second;
    aheadIndex_ = queries_.IndexName();
    aheadKeysIn_ = core_.ReadSnapshot();
}

const std::optional<TableImpl::AheadRecord>* TableImpl::AheadRecordOf(
    const std::string& oid) const {
    if (aheadIn_ == 0 || aheadIn_ != core_.ReadSnapshot()) return nullptr;
    const auto it = ahead_.find(oid);
    return it == ahead_.end() ? nullptr : &it->second;
}

std::optional<std::string> TableImpl::AheadKeyText(const Variant& key) const {
    if (KeyFieldOfIndex() < 0) return std::nullopt;
    if (key.IsNull()) return std::string();
    return AsciiLower(key.ToText());
}

const std::optional<TableImpl::AheadKey>* TableImpl::AheadKeyOf(const Variant& key) const {
    if (aheadKeysIn_ == 0 || aheadKeysIn_ != core_.ReadSnapshot() ||
        aheadIndex_ != queries_.IndexName())
        return nullptr;
    const auto text = AheadKeyText(key);
    if (!text) return nullptr;
    const auto it = aheadKeys_.find(*text);
    return it == aheadKeys_.end() ? nullptr : &it->second;
}

int TableImpl::AheadKeyField() const {
    if (aheadIndex_.empty() || aheadIndex_ != queries_.IndexName()) return -1;
    return KeyFieldOfIndex();
}

void TableImpl::AheadWritten() {
    if (const auto it = ahead_.empty() ? ahead_.end() : ahead_.find(oid_); it != ahead_.end()) {
        if (it->second && StoredAsBuffered()) {
            for (size_t i = 0; i < dirty_.size(); ++i)
                if (dirty_[i]) it->second->values[i] = values_[i];
        } else {
            ahead_.erase(it);
        }
    }
    if (aheadKeys_.empty()) return;
    const int field = AheadKeyField();
    if (field < 0 || dirty_[static_cast<size_t>(field)]) {
        aheadKeys_.clear();  // a key changed: its first record may be another one now
        aheadKeysIn_ = 0;
    }
}

int TableImpl::KeyFieldOfIndex() const {
    const IndexDef* ix = queries_.Index();
    if (!ix || ix->fields.size() != 1 ||
        def_->fields[static_cast<size_t>(ix->fields.front())].type != FieldType::Text)
        return -1;
    return ix->fields.front();
}

void TableImpl::AheadInserted(std::int64_t rid, const std::string& oid, const Variant* keyValue) {
    // Held back, the new record is unknown to the server until the batch is sent: its key is
    // kept for the keys read ahead meanwhile, where it can be told.
    if (WriteBatch* batch = core_.Batch()) {
        if (heldKeysIn_ != batch->Sent()) {
            heldKeys_.clear();
            heldKeysIn_ = batch->Sent();
            heldKeysIndex_ = queries_.IndexName();
            heldKeysComplete_ = true;
        }
        const std::optional<std::string> text =
            keyValue && KeyFieldOfIndex() >= 0 && heldKeysIndex_ == queries_.IndexName()
                ? AheadKeyText(*keyValue)
                : std::nullopt;
        if (text)
            heldKeys_.try_emplace(*text, AheadKey{rid, oid});
        else
            heldKeysComplete_ = false;
    }
    if (aheadIndex_.empty()) return;  // no keys read ahead in this transaction
    const std::optional<std::string> text =
        AheadKeyField() >= 0 && keyValue ? AheadKeyText(*keyValue) : std::nullopt;
    if (!text) {
        aheadKeys_.clear();
        aheadKeysIn_ = 0;
        aheadIndex_.clear();
        return;
    }
    // A key not read ahead is asked for when sought; one known to have no record now has
    // this one. One that had a record keeps it: the new record's id is larger.
    const auto it = aheadKeys_.find(*text);
    if (it != aheadKeys_.end() && !it->second) it->second = AheadKey{rid, oid};
}

void TableImpl::ForgetAhead() noexcept {
    ahead_.clear();
    aheadIn_ = 0;
    aheadKeys_.clear();
    aheadKeysIn_ = 0;
    aheadIndex_.clear();
    heldKeys_.clear();
}

}  // namespace hostdb
