#include "DebitListQueries.h"

#include <array>

#include "DebitListModel.h"

namespace hostapp {

// The record numbers of ?1 ("12,7,9") one by one: a text both engines split alike.
const std::string kRowsSql =
    "WITH RECURSIVE ids(id, rest) AS ("
    "SELECT CAST(NULL AS BIGINT), CAST(?1 AS TEXT) || ',' UNION ALL "
    "SELECT CAST(substr(rest, 1, instr(rest, ',') - 1) AS BIGINT), "
    "substr(rest, instr(rest, ',') + 1) FROM ids WHERE rest <> '') "
    "SELECT {#record}, {#oid}, {ZAHLER}, {IBAN}, {SWIFTBIC}, {BETRAG}, {Ausfuehrungsdatum}, "
    "{Lastschriftfolge}, {ERSTZEILE}, {ZWEITZEILE}, {Mandat}, {HerkunftsTabelle}, {BANK}, "
    "{ZahlungsinstrumenteKz}, {KTO_NR}, {BLZ} FROM {} "
    "WHERE {#record} IN (SELECT id FROM ids)";

namespace {

// Every entry with the values the window shows, as the window works them out (InstrumentOf,
// DebitRow): kind 0 direct debit, 1 credit transfer, 2 DTAUS; cents as the amount is shown.
// Only SQL both engines speak: a tab stands in the quoted text itself.
constexpr const char* kEntries =
    "SELECT {#record} AS record, "
    "CASE WHEN {ZahlungsinstrumenteKz} IN ('G', 'g') THEN 1 "
    "WHEN coalesce({ZahlungsinstrumenteKz}, '') = '' AND coalesce({IBAN}, '') = '' THEN 2 "
    "ELSE 0 END AS kind, "
    "coalesce({BETRAG}, 0) / 100 AS cents, "
    "coalesce({Ausfuehrungsdatum}, 0) AS due, "
    "coalesce({ZAHLER}, '') AS payer, "
    "replace(replace(coalesce({IBAN}, ''), ' ', ''), '\t', '') AS iban, "
    "coalesce({SWIFTBIC}, '') AS bic, "
    "coalesce({KTO_NR}, '') AS account, "
    "coalesce({BLZ}, '') AS bankcode, "
    "coalesce({BANK}, '') AS bank, "
    "coalesce({Lastschriftfolge}, '') AS sequence, "
    "coalesce({ERSTZEILE}, '') || CASE WHEN coalesce({ZWEITZEILE}, '') = '' THEN '' "
    "ELSE ' ' || {ZWEITZEILE} END AS purpose, "
    "coalesce({Mandat}, '') AS mandate, "
    "coalesce({HerkunftsTabelle}, '') AS source "
    "FROM {}";

// 1 for an entry among the refused ones, else 0.
constexpr const char* kRefused = "CASE WHEN kind <> 2 AND bank <> '' THEN 1 ELSE 0 END";

// Three digits of the euros, from the `thousands`-th group on the right, with leading zeros.
std::string EuroGroup(const char* thousands) {
    return std::string("substr(CAST(1000 + abs(cents) / 100") + thousands + " % 1000 AS TEXT), 2)";
}

// The amount as Money() shows it: "-1.234,56 €". Five groups hold the largest amount a
// currency field keeps; from a thousand euros on, the zeros and points before the first
// digit are dropped.
std::string MoneySql() {
    static constexpr const char* kGroups[] = {" / 1000000000000", " / 1000000000", " / 1000000",
                                              " / 1000", ""};
    std::string groups;
    for (const char* g : kGroups) groups += (groups.empty() ? "" : " || '.' || ") + EuroGroup(g);
    return "(CASE WHEN cents < 0 THEN '-' ELSE '' END || "
           "CASE WHEN abs(cents) < 100000 THEN CAST(abs(cents) / 100 AS TEXT) "
           "ELSE ltrim(" +
           groups +
           ", '0.') END || ',' || "
           "substr(CAST(100 + abs(cents) % 100 AS TEXT), 2) || ' €')";
}

// A text as the window sorts it: A to Z without regard to case, everything else by its bytes,
// on both engines (the database connection knows the collation "C" on SQLite, too).
std::string TextKey(const std::string& text) { return "lower(" + text + " COLLATE \"C\")"; }

// Sort keys by column, in the window's column order.
const std::array<std::string, DebitListModel::colCount>& Keys() {
    static const std::array<std::string, DebitListModel::colCount> keys = {
        TextKey("payer"),
        TextKey("CASE WHEN iban <> '' THEN iban WHEN kind = 2 THEN account ELSE '' END"),
        TextKey("CASE WHEN bic <> '' THEN bic WHEN kind = 2 THEN bankcode ELSE '' END"),
        "cents",
        "due",
        TextKey("sequence"),
        TextKey("purpose"),
        TextKey("mandate"),
        TextKey("source"),
        TextKey("CASE kind WHEN 1 THEN 'Überweisung' WHEN 2 THEN 'DTAUS' ELSE 'Lastschrift' END"),
        TextKey("CASE WHEN kind <> 2 AND bank <> '' THEN bank ELSE '' END"),
    };
    return keys;
}

// The entries of an area that match the search: "SELECT `columns` FROM ... WHERE ...". The
// casts tell the server the type of a value that is only tested for NULL.
std::string AreaSql(const std::string& columns) {
    const std::string money = MoneySql();
    const std::string searchKey =
        "fold(payer) || '\n' || fold(purpose) || '\n' || "
        "CASE WHEN kind = 2 THEN fold(account) ELSE '' END || '\n' || fold(iban) || '\n' || " +
        money + " || '\n' || replace(" + money + ", '.', '')";
    return "SELECT " + columns + " FROM (" + kEntries +
           ") entries WHERE (CAST(?1 AS INTEGER) IS NULL OR " + kRefused +
           " = ?1) AND (CAST(?2 AS TEXT) IS NULL OR instr(" + searchKey +
           ", ?2) > 0 OR (CAST(?3 AS TEXT) IS NOT NULL AND instr(" + searchKey + ", ?3) > 0))";
}

}  // namespace

std::string OrderSql(int column, bool descending) {
    const size_t c = column >= 0 && column < DebitListModel::colCount
                         ? static_cast<size_t>(column)
                         : static_cast<size_t>(DebitListModel::colPayer);
    return AreaSql(std::string("record, kind, cents, ") + kRefused) + " ORDER BY " + Keys()[c] +
           (descending ? " DESC" : "") + ", record LIMIT ?4";
}

const std::string kSumsSql = AreaSql(std::string(kRefused) + ", kind, cents");

}  // namespace hostapp
