// The description lookup of the error object: a German text for every error number this
// program and its host raise. When the error was raised with a more detailed description
// (which table, which file), that text follows on a line of its own, or replaces the general
// text when it begins with it. Numbers without a text
// here keep the description the error was raised with.
#include <cstdint>
#include <string>

#include "common/CAddonError.h"
#include "host/AutomationError.h"

namespace kmdta {
namespace {

struct Description {
    std::int32_t number;
    const char* text;
};

constexpr Description kDescriptions[] = {
    {5, "Ungültiger Prozeduraufruf oder ungültiges Argument"},
    {6, "Überlauf"},
    {7, "Nicht genügend Speicher"},
    {9, "Index außerhalb des gültigen Bereichs"},
    {11, "Division durch Null"},
    {13, "Typen unverträglich"},
    {52, "Dateiname oder -nummer falsch"},
    {53, "Datei nicht gefunden"},
    {57, "Fehler beim Lesen oder Schreiben (Geräte-E/A-Fehler)"},
    {58, "Datei existiert bereits"},
    {61, "Datenträger voll"},
    {70, "Zugriff verweigert"},
    {75, "Fehler beim Zugriff auf Pfad/Datei"},
    {76, "Pfad nicht gefunden"},
    {91, "Objektvariable oder With-Blockvariable nicht festgelegt"},
    {host::err::ItemNotFound, "Das Element wurde in der Auflistung nicht gefunden."},
    {host::err::RecordGone, "Der Datensatz ist nicht mehr vorhanden."},
    {host::err::NoCurrentRecord, "Es ist kein aktueller Datensatz vorhanden."},
    {host::err::SyntaxError, "Der Ausdruck enthält einen Syntaxfehler."},
    {host::err::EvaluationError, "Der Ausdruck konnte nicht ausgewertet werden."},
    {host::err::NoRights,
     "Für diese Änderung muss die Datenbank mit Datenbank-Rechten geöffnet sein."},
    {host::err::Storage, "Die Datenbankdatei konnte nicht geschrieben werden."},
};

}  // namespace

std::string ErrorDescription(std::int32_t number, const std::string& fallback) {
    for (const auto& d : kDescriptions) {
        if (d.number != number) continue;
        std::string text = d.text;
        if (fallback.empty()) return text;
        if (fallback.rfind(text, 0) == 0) return fallback;  // already says it, in more detail
        return text + "\r\n" + fallback;
    }
    return fallback.empty() ? std::string("Anwendungs- oder objektdefinierter Fehler") : fallback;
}

}  // namespace kmdta
