// The texts for the library's refusal to open a group (payment-information block): the
// initiator's data it found wrong.
#include "sepa/modSepaLists_Internal.h"

namespace kmdta::modSepaLists {

namespace {

struct GroupResult {
    std::int32_t lCode;
    const char* sText;
};

constexpr GroupResult kGroupResults[] = {
    {0, ""},
    {-1, "DLL nicht initialisiert"},
    {1, "Kein Filehandle"},
    {2, "Ungültiges Filehandle"},
    {201, "Ungültige Zahlungsart"},
    {202, "Name des Zahlungsempfängers bzw. Kontoinhabers fehlt oder ist ungültig"},
    {204, "Ungültige IBAN des Auftraggebers"},
    {205, "Ungültige BIC des Auftraggebers"},
    {206, "Ungültiges Ausführungsdatum"},
    {207, "Ungültige Lastschriftfolge"},
    {208, "Ungültige oder fehlende Gläubiger-ID"},
    {209, "Ungültige Referenz des Zahlungsauftrags"},
};

}  // namespace

std::string FileInitResultText(std::int32_t lCode) {
    for (const auto& r : kGroupResults)
        if (r.lCode == lCode) return r.sText;
    return "unbekannter Fehler (" + std::to_string(lCode) + ")";
}

}  // namespace kmdta::modSepaLists
