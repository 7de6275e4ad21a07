// Records and keys read ahead on a server (host::Table::ReadAhead, ReadKeysAhead): one
// statement answers a thousand lookups that would each wait for the server. They are kept
// only inside the transaction they were read in, whose write lock keeps every other program
// from changing them (Core::ReadSnapshot); this table's own writes keep them true.
#include "hostdb/Codec.h"
#include "hostdb/Core.h"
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
    std::string array = "{";
    for (size_t i = begin; i < end; ++i) {
        if (i > begin) array += ',';
        array += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\') array += '\\';
            array += c;
        }
        array += '"';
    }
    return array + "}";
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
    aheadIn_ = snapshot;
    std::vector<std::string> wanted;
    wanted.reserve(oids.size());
    for (const auto& oid : oids)
        if (ahead_.emplace(oid, std::nullopt).second) wanted.push_back(oid);
    Statement& st = core_.Conn().Cached("SELECT rid,oid," + def_->ColumnList() + " FROM " +
                                        def_->Physical() + " WHERE oid = ANY(CAST(? AS text[]))");
    const size_t n = def_->fields.size();
    for (size_t begin = 0; begin < wanted.size(); begin += kAheadChunk) {
        st.Reset();
        st.Bind(1, TextArray(wanted, begin, std::min(wanted.size(), begin + kAheadChunk)));
        while (st.Step()) {
            AheadRecord record;
            record.rid = st.Int(0);
            record.values.resize(n);
            for (size_t i = 0; i < n; ++i)
                ReadFieldInto(st, static_cast<int>(i) + 2, def_->fields[i].type, record.values[i]);
            ahead_[std::string(st.TextView(1))] = std::move(record);
        }
        st.Reset();
    }
    // The read may have sent held-back writes and so begun nothing new: still the same view.
    aheadIn_ = core_.ReadSnapshot();
}

void TableImpl::ReadKeysAhead(const std::vector<Variant>& keys) {
    const std::uint64_t snapshot = core_.ReadSnapshot();
    if (!core_.Conn().OnServer() || snapshot == 0) return;
    aheadKeys_.clear();
    aheadKeysIn_ = 0;
    const IndexDef* ix = queries_.Index();
    if (!ix || !AheadKeyText(Variant(std::string())).has_value()) return;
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
    const std::string& key = ix->keyExprs.front();
    Statement& st = core_.Conn().Cached("SELECT DISTINCT ON (k) k,rid,oid FROM (SELECT " + key +
                                        " AS k,rid,oid FROM " + def_->Physical() + " WHERE " + key +
                                        " = ANY(CAST(? AS text[]))) AS x ORDER BY k,rid");
    for (size_t begin = 0; begin < wanted.size(); begin += kAheadChunk) {
        st.Reset();
        st.Bind(1, TextArray(wanted, begin, std::min(wanted.size(), begin + kAheadChunk)));
        while (st.Step()) aheadKeys_[std::string(st.TextView(0))] = AheadKey{st.Int(1), st.Text(2)};
        st.Reset();
    }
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
    const IndexDef* ix = queries_.Index();
    if (!ix || ix->fields.size() != 1 ||
        def_->fields[static_cast<size_t>(ix->fields.front())].type != FieldType::Text)
        return std::nullopt;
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
    if (aheadKeys_.empty() || aheadIndex_ != queries_.IndexName()) return -1;
    return queries_.Index()->fields.front();
}

void TableImpl::AheadWritten() {
    if (const auto it = ahead_.empty() ? ahead_.end() : ahead_.find(oid_); it != ahead_.end()) {
        if (StoredAsBuffered())
            it->second = AheadRecord{rid_, values_};
        else
            ahead_.erase(it);
    }
    if (aheadKeys_.empty()) return;
    const int field = AheadKeyField();
    if (field < 0 || dirty_[static_cast<size_t>(field)]) {
        aheadKeys_.clear();  // a key changed: its first record may be another one now
        aheadKeysIn_ = 0;
    }
}

void TableImpl::AheadInserted(std::int64_t rid, const std::string& oid, const Variant* keyValue) {
    if (aheadKeys_.empty()) return;
    const std::optional<std::string> text =
        AheadKeyField() >= 0 && keyValue ? AheadKeyText(*keyValue) : std::nullopt;
    if (!text) {
        aheadKeys_.clear();
        aheadKeysIn_ = 0;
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
}

}  // namespace hostdb
