// The debit list as every layer knows it: its three tables, their fields and types, the
// payment instruments an entry is marked with, and the folders below the database's folder
// where runs put what they write. The host creates the tables from this table; the add-on,
// the collection step and the window read and write them by these names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/Variant.h"

namespace host::debits {

// ---- tables ---------------------------------------------------------------------------------

inline constexpr const char* kList = "KMDTA_Lastschriften";
inline constexpr const char* kBackup = "KMDTA_LastschriftenSicherung";
inline constexpr const char* kArchive = "KMDTA_LastschriftenArchiv";

struct TableDef {
    const char* name;
    const char* caption;  // as the host's table list shows it
};
inline constexpr TableDef kTables[] = {
    {kList, "Lastschriften"},
    {kBackup, "Lastschriften (Sicherung)"},
    {kArchive, "Lastschriften (Archiv)"},
};

// ---- fields ---------------------------------------------------------------------------------

enum class FieldUse {
    Common,       // every path
    Legacy,       // account number, bank code and bank name of the DTAUS path
    Sepa,         // fields of the SEPA path
    MandateLink,  // where the mandate record is; archived, so that the collection knows
                  // the last debit of each mandate
    Amendment,    // what changed of the mandate since its last debit; backed up, not archived
};

struct FieldDef {
    const char* name;
    Variant::Type type;  // Text, Currency or Date
    FieldUse use;
};

// The fields shared by the three tables, in the order the recovery copies them: the twenty of
// the first version, then those added since (a database made before gets them when it is
// opened). Texts default to "", the amount to 0, dates to empty.
inline constexpr FieldDef kFields[] = {
    {"ZAHLER", Variant::Type::Text, FieldUse::Common},
    {"KTO_NR", Variant::Type::Text, FieldUse::Legacy},
    {"BLZ", Variant::Type::Text, FieldUse::Legacy},
    {"BANK", Variant::Type::Text, FieldUse::Legacy},
    {"WAEHRUNG", Variant::Type::Text, FieldUse::Common},
    {"BETRAG", Variant::Type::Currency, FieldUse::Common},
    {"ERSTZEILE", Variant::Type::Text, FieldUse::Common},
    {"ZWEITZEILE", Variant::Type::Text, FieldUse::Common},
    {"HerkunftsTabelle", Variant::Type::Text, FieldUse::Common},
    {"DupCheck", Variant::Type::Text, FieldUse::Common},
    {"IBAN", Variant::Type::Text, FieldUse::Sepa},
    {"SWIFTBIC", Variant::Type::Text, FieldUse::Sepa},
    {"Ausfuehrungsdatum", Variant::Type::Date, FieldUse::Sepa},
    {"Lastschriftfolge", Variant::Type::Text, FieldUse::Sepa},
    {"Lastschriftart", Variant::Type::Text, FieldUse::Sepa},
    {"Mandat", Variant::Type::Text, FieldUse::Sepa},
    {"Unterschrift", Variant::Type::Date, FieldUse::Sepa},
    {"MandatTabelle", Variant::Type::Text, FieldUse::MandateLink},
    {"MandatOid", Variant::Type::Text, FieldUse::MandateLink},
    // Empty for a DTAUS entry, so that an entry stored without it belongs to neither SEPA run.
    {"ZahlungsinstrumenteKz", Variant::Type::Text, FieldUse::Sepa},
    // What identifies the payment to a person, whatever the host's record ids: collected
    // once per key, the key kept with the entry in the archive.
    {"Zahlungsschluessel", Variant::Type::Text, FieldUse::Common},
    // The transaction's end-to-end id in the exchange file, kept so that a returned debit
    // can be matched to its entry.
    {"EndToEndId", Variant::Type::Text, FieldUse::Sepa},
    // The values of the mandate's last debit that changed since, carried by the exchange file
    // as the amendment of the mandate; "SMNDA" in Bankwechsel when the payer changed bank.
    {"MandatBisher", Variant::Type::Text, FieldUse::Amendment},
    {"GlaeubigerIDBisher", Variant::Type::Text, FieldUse::Amendment},
    {"IBANBisher", Variant::Type::Text, FieldUse::Amendment},
    {"Bankwechsel", Variant::Type::Text, FieldUse::Amendment},
};

// ---- payment instruments --------------------------------------------------------------------

// The SEPA payment instrument of a run and of an entry; the value is the one the add-on's
// callers pass (0 direct debits, 1 credit transfers).
enum class Instrument : std::int32_t { DirectDebit = 0, Transfer = 1 };

struct InstrumentDef {
    Instrument instrument;
    const char* code;  // in ZahlungsinstrumenteKz
    const char* word;  // in texts: "Es wurden keine Lastschriften gefunden."
};
inline constexpr InstrumentDef kInstruments[] = {
    {Instrument::DirectDebit, "L", "Lastschriften"},
    {Instrument::Transfer, "G", "Überweisungen"},
};

constexpr const InstrumentDef& DefOf(Instrument i) {
    return i == Instrument::Transfer ? kInstruments[1] : kInstruments[0];
}
constexpr const char* CodeOf(Instrument i) { return DefOf(i).code; }
// The host expression that holds for the entries of `table` (one of the three) marked with
// the instrument.
inline std::string InstrumentCondition(std::string_view table, Instrument i) {
    return std::string(table) + "->ZahlungsinstrumenteKz = \"" + CodeOf(i) + "\"";
}
// The instrument a caller's number names; none for another number.
constexpr std::optional<Instrument> InstrumentOf(std::int32_t value) {
    for (const auto& d : kInstruments)
        if (static_cast<std::int32_t>(d.instrument) == value) return d.instrument;
    return std::nullopt;
}

// ---- output folders -------------------------------------------------------------------------

enum class OutputKind { Exchange, Note, Backup, Printout };

struct OutputFolder {
    const char* folder;  // below the database's folder
    OutputKind kind;
};

inline constexpr const char* kSepaExchangeFolder = "AddOns/KMDTA/Austauschdateien";
inline constexpr const char* kSepaNoteFolder = "AddOns/KMDTA/Begleitzettel";
inline constexpr const char* kSepaBackupFolder = "AddOns/KMDTA/Sicherungen";
// The exchange files a recovery withdrew.
inline constexpr const char* kSepaWithdrawnFolder = "AddOns/KMDTA/Zurückgezogen";
inline constexpr const char* kDtausEuroFolder = "DIRAD_Iradiri/DTAUS/EURO";
inline constexpr const char* kDtausDmFolder = "DIRAD_Iradiri/DTAUS/DM";
inline constexpr const char* kDtausBackupFolder = "DIRAD_Iradiri/Sicherungen";
inline constexpr const char* kPrintoutFolder = "Ausdrucke";

// Every folder a run writes into: the start of a run cleans up what a crash left there, and
// the window's report of a run sorts the files it finds.
inline constexpr OutputFolder kOutputFolders[] = {
    {kSepaExchangeFolder, OutputKind::Exchange}, {kDtausEuroFolder, OutputKind::Exchange},
    {kDtausDmFolder, OutputKind::Exchange},      {kSepaNoteFolder, OutputKind::Note},
    {kSepaBackupFolder, OutputKind::Backup},     {kDtausBackupFolder, OutputKind::Backup},
    {kPrintoutFolder, OutputKind::Printout},
};

}  // namespace host::debits
