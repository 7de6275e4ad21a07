// The table setting: one line of 21 fields joined by single tabs, addressed by position.
// No quoting and no escaping: a field cannot hold a tab or a line break.
#pragma once

#include <string>
#include <vector>

namespace kmdta::debitlist {

// The property name as the settings dialog writes it; readers match names ignoring case.
inline constexpr const char* kSettingProperty = "KMDTA_SettingXML";

enum SettingPos : int {
    posTable = 0,
    posZahler = 1,
    posKontonummer = 2,  // constant "Adressen->Kontonummer"
    posBLZ = 3,          // constant "Adressen->BLZ"
    posBankname = 4,     // constant "Adressen->Bankname"
    posBetrag = 5,
    posErsteZeile = 6,
    posZweitZeile = 7,
    posConfirmationField = 8,
    posConfirmation = 9,
    posIBAN = 10,
    posBIC = 11,
    posMandat = 12,
    posBeschreibung = 13,
    posArt = 14,
    posTyp = 15,
    posStatus = 16,
    posUnterschrift = 17,
    posStartdatum = 18,
    posLetzteVerwendung = 19,
    posAusfuehrungsdatum = 20,
    kSettingFields = 21,
};

// The constant texts at positions 2 to 4.
inline constexpr const char* kAdressenKontonummer = "Adressen->Kontonummer";
inline constexpr const char* kAdressenBLZ = "Adressen->BLZ";
inline constexpr const char* kAdressenBankname = "Adressen->Bankname";

// Splits at every tab: n tabs give n + 1 fields; the empty text gives one empty field.
std::vector<std::string> SplitTableSetting(const std::string& line);
// Joins the fields with single tabs, none before the first or after the last. A tab or line
// break inside a field is written as a blank, so the line keeps its number of fields.
std::string JoinTableSetting(const std::vector<std::string>& fields);

}  // namespace kmdta::debitlist
