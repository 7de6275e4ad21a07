#include "DebitListQueries.h"

#include <array>

#include "DebitListModel.h"

namespace hostapp {

const std::string kRowsSql =
    "SELECT {#record}, {#oid}, {ZAHLER}, {IBAN}, {SWIFTBIC}, {BETRAG}, {Ausfuehrungsdatum}, "
    "{Lastschriftfolge}, {ERSTZEILE}, {ZWEITZEILE}, {Mandat}, {HerkunftsTabelle}, {BANK}, "
    "{ZahlungsinstrumenteKz}, {KTO_NR}, {BLZ} FROM {} "
    "WHERE {#record} IN (SELECT value FROM json_each(?1))";

namespace {

// Every entry with the values the window shows, as the window works them out (InstrumentOf,
// DebitRow): kind 0 direct debit, 1 credit transfer, 2 DTAUS; cents as the amount is shown.
constexpr const char* kEntries =
    "SELECT {#record} AS record, "
    "CASE WHEN {ZahlungsinstrumenteKz} IN ('G', 'g') THEN 1 "
    "WHEN coalesce({ZahlungsinstrumenteKz}, '') = '' AND coalesce({IBAN}, '') = '' THEN 2 "
    "ELSE 0 END AS kind, "
    "coalesce({BETRAG}, 0) / 100 AS cents, "
    "coalesce({Ausfuehrungsdatum}, 0) AS due, "
    "coalesce({ZAHLER}, '') AS payer, "
    "replace(replace(coalesce({IBAN}, ''), ' ', ''), char(9), '') AS iban, "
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

// The amount as Money() shows it: "-1.234,56 €".
constexpr const char* kMoney =
    "(CASE WHEN cents < 0 THEN '-' ELSE '' END || "
    "replace(printf('%,d', abs(cents) / 100), ',', '.') || ',' || "
    "printf('%02d', abs(cents) % 100) || ' €')";

// Sort keys by column, in the window's column order.
constexpr std::array<const char*, DebitListModel::colCount> kKeys = {
    "payer COLLATE NOCASE",
    "CASE WHEN iban <> '' THEN iban WHEN kind = 2 THEN account ELSE '' END COLLATE NOCASE",
    "CASE WHEN bic <> '' THEN bic WHEN kind = 2 THEN bankcode ELSE '' END COLLATE NOCASE",
    "cents",
    "due",
    "sequence COLLATE NOCASE",
    "purpose COLLATE NOCASE",
    "mandate COLLATE NOCASE",
    "source COLLATE NOCASE",
    "CASE kind WHEN 1 THEN 'Überweisung' WHEN 2 THEN 'DTAUS' ELSE 'Lastschrift' END "
    "COLLATE NOCASE",
    "CASE WHEN kind <> 2 AND bank <> '' THEN bank ELSE '' END COLLATE NOCASE",
};

// The entries of an area that match the search: "SELECT `columns` FROM ... WHERE ...".
std::string AreaSql(const char* columns) {
    const std::string searchKey = std::string(
                                      "fold(payer) || char(10) || fold(purpose) || "
                                      "char(10) || CASE WHEN kind = 2 THEN fold(account) "
                                      "ELSE '' END || char(10) || fold(iban) || char(10) || ") +
                                  kMoney + " || char(10) || replace(" + kMoney + ", '.', '')";
    return std::string("SELECT ") + columns + " FROM (" + kEntries +
           ") WHERE (?1 IS NULL OR refused = ?1) "
           "AND (?2 IS NULL OR instr(" +
           searchKey + ", ?2) > 0 OR (?3 IS NOT NULL AND instr(" + searchKey + ", ?3) > 0))";
}

}  // namespace

std::string OrderSql(int column, bool descending) {
    const size_t c = column >= 0 && column < DebitListModel::colCount
                         ? static_cast<size_t>(column)
                         : static_cast<size_t>(DebitListModel::colPayer);
    return AreaSql("record, kind, cents, kind <> 2 AND bank <> '' AS refused") + " ORDER BY " +
           kKeys[c] + (descending ? " DESC" : "") + ", record LIMIT ?4";
}

const std::string kSumsSql = AreaSql("kind <> 2 AND bank <> '' AS refused, kind, cents");

}  // namespace hostapp
