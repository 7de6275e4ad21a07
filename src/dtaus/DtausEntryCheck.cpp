/*
 * Checks, before a run, which entries of the debit list a DTAUS file cannot carry, and builds one
 * message from the findings. One pass over the table reads each row into an Entry and tests it
 * against every rule in kReasons. For euro entries it also checks the amount. The pass counts
 * entries per reason and keeps the text of up to ten refused amounts. CheckEntriesForDtaus shows
 * that message and tells the caller whether the run may go on.
 */
#include "dtaus/DtausEntryCheck.h"

#include <string_view>
#include <vector>

#include "common/Globals.h"
#include "common/Text.h"
#include "dtaus/Amount.h"
#include "dtaus/CInkasso_Internal.h"
#include "host/UserInteraction.h"

namespace kmdta::dtaus {
namespace {

// Refused amounts listed one by one, up to this many.
constexpr std::size_t kAmountsListed = 10;

// The four texts of a row that the rules look at, kept as stored and not trimmed. The amount is
// read on its own, because it is judged only for euro entries.
struct Entry {
    std::string sKz, sBLZ, sKtoNr, sWaehrung;
};

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string_view Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The file carries euros only; the code is compared without regard to case.
bool NotEuro(const Entry& e) { return !IsEuro(e.sWaehrung); }
bool IsTransfer(const Entry& e) { return e.sKz == "G" || e.sKz == "g"; }
// An entry counts as having no account data when both fields are empty after trimming. The two
// rules below skip such entries, so these entries are counted under this reason only.
bool WithoutAccount(const Entry& e) { return Trimmed(e.sBLZ).empty() && Trimmed(e.sKtoNr).empty(); }
// The bank code goes into the file as stored: exactly 8 digits.
bool BadBankCode(const Entry& e) {
    // The bank code is not trimmed here, so " 1234567" has 8 characters but still fails because of
    // the blank.
    return !WithoutAccount(e) && !(e.sBLZ.size() == 8 && AllDigits(e.sBLZ));
}
// The account number is trimmed and filled to 10 digits; it must be a number above 0.
bool BadAccount(const Entry& e) {
    const std::string_view k = Trimmed(e.sKtoNr);
    // "  0001234 " trims to "0001234" and passes. "000" fails because it is only zeros. An empty
    // account number next to a bank code fails, because AllDigits refuses an empty text.
    return !WithoutAccount(e) &&
           (k.size() > 10 || !AllDigits(k) || k.find_first_not_of('0') == std::string_view::npos);
}

struct Reason {
    bool (*applies)(const Entry&);
    const char* text;  // follows the number of entries
};

// The order of this table is the order of the lines in the message. Every reason that applies is
// counted, so one entry can appear under several reasons.
constexpr Reason kReasons[] = {
    {NotEuro, "in einer anderen Währung als EUR"},
    {IsTransfer, "Überweisung(en): eine DTAUS-Datei dieses Programms enthält nur Lastschriften"},
    {WithoutAccount, "ohne Bankleitzahl und Kontonummer (SEPA-Einträge mit IBAN)"},
    {BadBankCode, "mit einer Bankleitzahl, die nicht aus genau 8 Ziffern besteht"},
    {BadAccount,
     "mit einer Kontonummer, die nicht aus 1 bis 10 Ziffern (nicht nur Nullen) besteht"},
};

}  // namespace

bool IsEuro(std::string_view sWaehrung) { return text::EqualsIgnoreCase(sWaehrung, "EUR"); }

std::string EntriesDtausCannotCarry(host::Table& tblLs) {
    // counts runs parallel to kReasons. nRefused counts each refused entry once, however many
    // rules it breaks. nAmounts counts every bad amount, but only the first kAmountsListed are
    // kept as text.
    std::size_t counts[std::size(kReasons)] = {};
    std::vector<std::string> amounts;
    std::size_t nAmounts = 0, nRefused = 0;
    long lEntry = 0;
    auto& fields = tblLs.GetFields();
    for (tblLs.GoTop(0); !tblLs.Eof(); tblLs.Skip(1, host::KALDB_NAV_NOEVENTS)) {
        ++lEntry;
        const Entry e{fields.Item("ZahlungsinstrumenteKz").Value().ToText(),
                      fields.Item("BLZ").Value().ToText(), fields.Item("KTO_NR").Value().ToText(),
                      fields.Item("WAEHRUNG").Value().ToText()};
        bool bRefused = false;
        for (std::size_t i = 0; i < std::size(kReasons); ++i) {
            if (!kReasons[i].applies(e)) continue;
            ++counts[i];
            bRefused = true;
        }
        const host::Variant vBetrag = fields.Item("BETRAG").Value();
        const auto cents = AmountInCents(vBetrag);
        // Amounts of non-euro entries are not judged, since those entries are already refused for
        // their currency. A zero amount is refused like an unreadable one.
        if (!NotEuro(e) && (!cents || *cents == 0)) {
            bRefused = true;
            if (++nAmounts <= kAmountsListed)
                amounts.push_back("   Nr. " + std::to_string(lEntry) + " für '" +
                                  fields.Item("ZAHLER").Value().ToText() + "': Betrag \"" +
                                  AmountAsStored(vBetrag) + "\"");
        }
        // An entry in "USD" with bank code "1234" adds to both the currency count and the bank
        // code count, but adds only one to nRefused.
        if (bRefused) ++nRefused;
    }
    if (nRefused == 0) return {};

    std::string s = std::to_string(nRefused) +
                    (nRefused == 1 ? " Eintrag kann" : " Einträge können") +
                    " nicht in die DTAUS-Datei geschrieben werden:";
    for (std::size_t i = 0; i < std::size(kReasons); ++i)
        if (counts[i])
            s += kCRLF + std::string("   ") + std::to_string(counts[i]) + " " + kReasons[i].text;
    // With 13 bad amounts, ten are listed one by one and a last line reads "und 3 weitere".
    if (nAmounts) {
        s += kCRLF + std::string("   ") + std::to_string(nAmounts) +
             " mit einem Betrag, der kein eindeutiger Euro-Betrag über 0 mit höchstens zwei "
             "Nachkommastellen ist:";
        for (const auto& a : amounts) s += kCRLF + a;
        if (nAmounts > kAmountsListed)
            s += kCRLF + std::string("   und ") + std::to_string(nAmounts - kAmountsListed) +
                 " weitere";
    }
    s += std::string(kCRLF) + kCRLF +
         "Bitte nehmen Sie diese Einträge aus der Liste, korrigieren Sie sie oder verwenden "
         "Sie den SEPA-Lauf. Die Datenaustauschdatei wurde nicht erstellt.";
    return s;
}

bool CheckEntriesForDtaus(host::Table& tblLs) {
    const std::string sMessage = EntriesDtausCannotCarry(tblLs);
    if (sMessage.empty()) return true;
    host::UI().MsgBox(sMessage, host::mb::Exclamation, gAddonName);
    return false;
}

}  // namespace kmdta::dtaus
