/*
 * Maps SEPA return reason codes to a German text and to whether the return ends the mandate, using
 * a fixed table searched in order. LookUpReason normalises the bank's code before the search and
 * falls back to a default for any code the table lacks.
 */
#include "hostreturns/ReasonCodes.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace hostreturns {
namespace {

// Short aliases keep each table row on one line.
constexpr Consequence kEnded = Consequence::MandateEnded;
constexpr Consequence kAgain = Consequence::CollectAgain;

// The reasons a direct debit comes back for. A mandate that is missing, revoked, disputed
// by the payer or whose account is gone or closed to debits ends; everything else leaves the
// mandate as it is.
struct ReasonCode {
    const char* code;
    const char* text;
    Consequence consequence;
};

// Each code appears once, in capitals and without spaces, which matches the key LookUpReason
// builds.
constexpr ReasonCode kReasons[] = {
    {"AC01", "Kontonummer (IBAN) fehlerhaft", kEnded},
    {"AC04", "Konto erloschen", kEnded},
    {"AC06", "Konto gesperrt", kEnded},
    {"AC13", "Zahlungspflichtiger ist Verbraucher (keine Firmenlastschrift möglich)", kEnded},
    {"AG01", "Lastschrift für dieses Konto nicht zulässig", kEnded},
    {"AG02", "Ungültiger Bankvorgang oder Dateiformat", kAgain},
    {"AM04", "Deckung nicht ausreichend", kAgain},
    {"AM05", "Doppelte Einreichung", kAgain},
    {"BE05", "Gläubiger unbekannt", kAgain},
    {"CNOR", "Bank des Gläubigers nicht erreichbar", kAgain},
    {"DNOR", "Bank des Zahlungspflichtigen nicht erreichbar", kAgain},
    {"FF01", "Ungültiges Dateiformat", kAgain},
    {"FOCR", "Rückgabe nach Rückrufanfrage", kAgain},
    {"MD01", "Kein Mandat vorhanden", kEnded},
    {"MD02", "Mandatsangaben fehlen oder sind fehlerhaft", kAgain},
    {"MD06", "Erstattung auf Verlangen des Zahlungspflichtigen", kEnded},
    {"MD07", "Zahlungspflichtiger verstorben", kEnded},
    {"MS02", "Widerspruch des Zahlungspflichtigen", kEnded},
    {"MS03", "Grund nicht angegeben", kAgain},
    {"RC01", "BIC fehlerhaft", kAgain},
    {"RR01", "Angaben zum Konto oder zur Person des Zahlungspflichtigen fehlen", kAgain},
    {"RR02", "Name oder Anschrift des Zahlungspflichtigen fehlen", kAgain},
    {"RR03", "Name oder Anschrift des Gläubigers fehlen", kAgain},
    {"RR04", "Aufsichtsrechtliche Gründe", kAgain},
    {"SL01", "Besondere Dienstleistung der Bank des Zahlungspflichtigen (Lastschriftsperre)",
     kEnded},
    {"TM01", "Annahmeschluss überschritten", kAgain},
};

}  // namespace

Reason LookUpReason(std::string_view code) {
    std::string key;
    // Spaces are dropped and letters raised, so " md 06" becomes "MD06" and finds the refund row,
    // which ends the mandate.
    for (char c : code)
        if (c != ' ') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto* row = std::find_if(std::begin(kReasons), std::end(kReasons),
                                   [&](const ReasonCode& r) { return key == r.code; });
    // The returned code is the normalised key, not the bank's original text.
    if (row != std::end(kReasons)) return {key, row->text, row->consequence, true};
    // Unknown codes, an empty one included, are marked as not known and left as CollectAgain, so
    // the mandate stays as it is.
    return {key, "Unbekannter Rückgabegrund", kAgain, false};
}

}  // namespace hostreturns
