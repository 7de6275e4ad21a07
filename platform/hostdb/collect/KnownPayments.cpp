/*
 * Finds whether a payment is already stored in the debit list or the archive. The constructor
 * builds one Source per table, list first. Each Source holds a cached statement that probes both
 * key columns for two bound texts, a statement that reads one row's key fields by row id, and a
 * sorted in-memory index of hash and row id for rows with a blank payment key but a due date.
 * Probe keeps, for each text, the lowest matching row id: first from the indexed columns, then
 * from the legacy index, confirmed by rebuilding the row's key. Every cached statement is reset
 * before and after use so the next caller finds it ready.
 */
#include "hostdb/collect/KnownPayments.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "host/AutomationError.h"
#include "host/DebitList.h"
#include "hostdb/Catalogue.h"
#include "hostdb/Codec.h"
#include "hostdb/DatabaseImpl.h"
#include "hostdb/collect/Collect.h"
#include "hostdb/expr/Text.h"

namespace hostdb::collect {
namespace {

using host::AutomationError;

using host::debits::kArchive;
using host::debits::kList;

// The columns of the legacy statements, in this order after the row id.
constexpr const char* kLegacyFields[] = {
    "ZAHLER",    "BETRAG",     "ZahlungsinstrumenteKz", "Mandat", "IBAN",
    "ERSTZEILE", "ZWEITZEILE", "Ausfuehrungsdatum"};

// Only a DatabaseImpl carries the Core whose catalogue and connection are needed; any other
// host::Database is refused with InvalidArgument.
Core& CoreOf(host::Database& db) {
    auto* impl = dynamic_cast<DatabaseImpl*>(&db);
    if (!impl)
        throw AutomationError(host::err::InvalidArgument, "collect",
                              "Keine Datenbank dieses Hosts");
    return impl->GetCore();
}

// Maps a field name to its SQL column through the table definition. An unknown field raises
// ItemNotFound naming table->field instead of building broken SQL.
std::string Col(const TableDef& def, const char* field) {
    const int p = def.FieldIndex(field);
    if (p < 0)
        throw AutomationError(host::err::ItemNotFound, "collect",
                              "Unbekanntes Feld '" + def.name + "->" + field + "'");
    return Column(p);
}

std::string Text(const Statement& st, int col) {
    return ReadField(st, col, FieldType::Text).ToText();
}

// Reads the payer at column payer and the amount at payer + 1, so both callers must select ZAHLER
// directly followed by BETRAG. That is column 2 in the probe rows (rid, key, ZAHLER, BETRAG) and
// column 1 in the legacy rows.
Existing EntryAt(const Statement& st, int payer, bool transmitted) {
    return {Text(st, payer), ReadField(st, payer + 1, FieldType::Currency).ToText(), transmitted};
}

// The payment key of the legacy statement's row; none without a due date.
std::optional<std::string> LegacyKey(const Statement& st) {
    // Columns follow kLegacyFields after rid: 1 ZAHLER, 3 ZahlungsinstrumenteKz, 4 Mandat, 5 IBAN,
    // 6 ERSTZEILE, 7 ZWEITZEILE, 8 Ausfuehrungsdatum; column 2, BETRAG, is not used. An
    // AutomationError while reading, such as a due date that is no date, yields none, and so does
    // a key that is blank after trimming.
    try {
        std::string key =
            PaymentKey({expr::Trim(Text(st, 3)) == "G", Text(st, 4), Text(st, 5), Text(st, 1),
                        Text(st, 6), Text(st, 7), ReadField(st, 8, FieldType::Date).ToDate()});
        if (!expr::Trim(key).empty()) return key;
    } catch (const AutomationError&) {
    }
    return std::nullopt;
}

// 32 bits of the hash of a key.
std::uint64_t Hash32(const std::string& key) {
    // Folds the high half of the size_t hash into the low half; for example h = 0x0000000100000002
    // gives 0x00000001 ^ 0x00000002 = 3.
    const std::uint64_t h = std::hash<std::string>{}(key);
    return (h ^ h >> 32) & 0xFFFFFFFF;
}

}  // namespace

KnownPayments::KnownPayments(host::Database& db) : conn_(CoreOf(db).Conn()) {
    Core& core = CoreOf(db);
    // The list comes first and is marked not transmitted, the archive second and transmitted; Find
    // relies on this order to prefer a list entry.
    for (const auto& [table, transmitted] : {std::pair{kList, false}, std::pair{kArchive, true}}) {
        db.GetTables().Item(table);  // raises the host's error for a missing table
        Source s;
        s.def = core.Cat().Find(table);
        s.transmitted = transmitted;
        const TableDef& d = *s.def;
        // ZAHLER and BETRAG are selected side by side so EntryAt can read the amount one column
        // after the payer.
        const std::string payer = Col(d, "ZAHLER") + "," + Col(d, "BETRAG");
        const Dialect& sql = conn_.Sql();
        // The indexes order texts without regard to case: the exact text is compared after.
        std::string probe;
        // Four selects are joined by UNION ALL: each key column against ?1 and against ?2. One row
        // may therefore come back several times, once per column and text it matches.
        for (const char* key : {"Zahlungsschluessel", "DupCheck"})
            for (const char* text : {"?1", "?2"}) {
                if (!probe.empty()) probe += " UNION ALL ";
                probe += "SELECT rid," + Col(d, key) + "," + payer + " FROM " + d.Physical() +
                         " WHERE " + sql.TextKey(Col(d, key)) + "=" + sql.TextKeyValue(text);
            }
        // The connection owns the cached statement; Source only keeps its address.
        s.probe = &conn_.Cached(probe);
        // The column order of this select is what LegacyKey's column numbers assume.
        s.legacy = "SELECT rid";
        for (const char* f : kLegacyFields) s.legacy += "," + Col(d, f);
        s.legacy += " FROM " + d.Physical();
        s.legacyRow = &conn_.Cached(s.legacy + " WHERE rid=?1");
        // Filled before the Source is moved into sources_; the move carries the sorted vectors
        // along.
        ReadLegacy(s);
        sources_.push_back(std::move(s));
    }
}

void KnownPayments::ReadLegacy(Source& s) {
    const Dialect& sql = conn_.Sql();
    // Selects rows whose payment key is null or only blanks and tabs, and that have a due date;
    // only these enter the legacy index.
    const std::string where = " WHERE trim(coalesce(" + Col(*s.def, "Zahlungsschluessel") +
                              ",''),' '||" + sql.tab + ")='' AND " +
                              Col(*s.def, "Ausfuehrungsdatum") + " IS NOT NULL";
    Statement& count = conn_.Cached("SELECT count(*) FROM " + s.def->Physical() + where);
    // The count only sizes the reservation. Rows whose key cannot be built are skipped and wide
    // row ids go to the other vector, so the count is an upper bound.
    if (count.Step()) s.legacyKeys.reserve(static_cast<std::size_t>(count.Int(0)));
    count.Reset();
    Statement& st = conn_.Cached(s.legacy + where);
    while (st.Step()) {
        const auto key = LegacyKey(st);
        if (!key) continue;
        const std::uint64_t hash = Hash32(*key);
        const std::int64_t rid = st.Int(0);
        // A row id in 0..0xFFFFFFFF is packed under the hash: hash 5 and row id 7 give
        // 0x0000000500000007, so sorting orders by hash, then by row id. Negative or larger row
        // ids are kept whole as pairs.
        if (rid >= 0 && rid <= 0xFFFFFFFF)
            s.legacyKeys.push_back(hash << 32 | static_cast<std::uint64_t>(rid));
        else
            s.wideLegacyKeys.emplace_back(static_cast<std::uint32_t>(hash), rid);
    }
    st.Reset();
    // Sorted so Probe can find one hash by lower_bound and read its packed row ids in ascending
    // order.
    std::sort(s.legacyKeys.begin(), s.legacyKeys.end());
    std::sort(s.wideLegacyKeys.begin(), s.wideLegacyKeys.end());
}

void KnownPayments::Probe(Source& s, const std::string (&texts)[2], Match& m) {
    const auto take = [&](int which, std::int64_t rid, const Statement& st, int payer) {
        // A lower row id already held keeps its place, so the first stored entry wins whatever
        // order the rows arrive in.
        if (m.rid[which] && *m.rid[which] < rid) return;
        m.rid[which] = rid;
        m.entry[which] = EntryAt(st, payer, s.transmitted);
    };
    Statement& st = *s.probe;
    st.Reset();
    st.BindRef(1, texts[0]).BindRef(2, texts[1]);
    while (st.Step())
        for (int which : {0, 1})
            if (st.TextView(1) == texts[which]) take(which, st.Int(0), st, 2);
    st.Reset();
    if (s.legacyKeys.empty() && s.wideLegacyKeys.empty()) return;
    // An entry without a payment key, by the hash of the key of its fields, confirmed by that
    // key itself; the first confirmed by row id is the one.
    for (int which : {0, 1}) {
        // Legacy entries were indexed by the hash of their rebuilt key, so an equal text has an
        // equal hash. Unequal keys may collide, which the reread below settles.
        const std::uint64_t hash = Hash32(texts[which]);
        std::vector<std::int64_t> rids;
        // Starts at the hash with row id 0 and stops once the high half changes.
        for (auto it = std::lower_bound(s.legacyKeys.begin(), s.legacyKeys.end(), hash << 32);
             it != s.legacyKeys.end() && *it >> 32 == hash; ++it)
            rids.push_back(static_cast<std::int64_t>(*it & 0xFFFFFFFF));
        for (auto it = std::lower_bound(s.wideLegacyKeys.begin(), s.wideLegacyKeys.end(),
                                        std::pair{static_cast<std::uint32_t>(hash),
                                                  std::numeric_limits<std::int64_t>::min()});
             it != s.wideLegacyKeys.end() && it->first == hash; ++it)
            rids.push_back(it->second);
        for (const std::int64_t rid : rids) {
            // A match with a lower row id already stands, so later candidates cannot win.
            if (m.rid[which] && *m.rid[which] < rid) break;
            Statement& row = *s.legacyRow;
            row.Reset();
            row.Bind(1, rid);
            // Rereads the row and rebuilds its key; a deleted row or a hash collision gives false.
            const bool same = row.Step() && LegacyKey(row) == texts[which];
            if (same) take(which, rid, row, 1);
            row.Reset();
            if (same) break;
        }
    }
}

std::optional<Existing> KnownPayments::Find(const std::string& key, const std::string& dupCheck) {
    // Probes every source for both texts, then picks by text first and source second. A match on
    // key in the archive therefore beats a match on dupCheck in the list.
    const std::string texts[2] = {key, dupCheck};
    std::vector<Match> matches(sources_.size());
    for (std::size_t i = 0; i < sources_.size(); ++i) Probe(sources_[i], texts, matches[i]);
    for (int which : {0, 1})
        for (const Match& m : matches)
            if (m.rid[which]) return m.entry[which];
    return std::nullopt;
}

}  // namespace hostdb::collect
