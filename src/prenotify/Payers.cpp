/*
 * Walks the debit list table once and gathers the direct debits that wait for the next run,
 * grouped by payer. Each row whose instrument is "L", that carries no transmitted mark in BLZ and
 * no refusal in BANK is judged with the run's due-date rules; rows the run would refuse land in
 * `notAnnounced` with a reason, refusals already in BANK are only counted. Accepted rows are
 * collected in a map keyed by name, IBAN key and mandate reference. At the end each payer's debits
 * are sorted by due date, and payers come out in the map's key order.
 */
#include "prenotify/Payers.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

#include "common/Globals.h"
#include "common/Text.h"
#include "host/DebitList.h"
#include "host/Host.h"
#include "host/TransmittedMark.h"
#include "prenotify/Money.h"

namespace kmdta::prenotify {
namespace {

constexpr const char* kLs = host::debits::kList;

// An all-blank text becomes empty: the first erase removes everything, and find_last_not_of then
// gives npos, which plus one is 0.
std::string Trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    return s;
}

std::string Text(host::Fields& fields, const char* sName) {
    return fields.Item(sName).Value().ToText();
}

// The IBAN as the bank reads it: without blanks, in capitals; two ways of writing one
// account are one payer.
std::string IbanKey(const std::string& sIban) {
    // "de12 3456" and "DE123456" give the same key, so both spellings collect under one payer.
    std::string s;
    for (char c : sIban)
        if (!std::isspace(static_cast<unsigned char>(c)))
            s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Zero for a payer without debits.
std::int64_t Payer::SumCents() const {
    std::int64_t sum = 0;
    for (const auto& d : debits) sum += d.cents;
    return sum;
}

WaitingDebits ReadWaitingDebits(modSepaLists::DueDatePolicy policy, host::Date dtToday) {
    WaitingDebits out;
    // The map orders payers by exact name, then IBAN key, then mandate reference; the same name in
    // another letter case makes another payer.
    std::map<std::tuple<std::string, std::string, std::string>, Payer> payers;
    // One object for the whole walk, so the earliest due date is worked out once and entries with
    // the same day share the result.
    modSepaLists::PossibleDueDates due(dtToday, true);

    host::TablePtr tbl = gDB->GetTables().Item(kLs);
    host::Fields& fields = tbl->GetFields();
    for (tbl->GoTop(0); !tbl->Eof(); tbl->Skip(1, 0)) {
        // Only rows whose instrument field, trimmed and in any letter case, is "L" are direct
        // debits.
        if (!text::EqualsIgnoreCase(Trimmed(Text(fields, "ZahlungsinstrumenteKz")), "L")) continue;
        if (host::IsTransmittedMark(Text(fields, "BLZ"))) continue;
        // A text in BANK is a refusal from an earlier run; such rows are only counted, not judged
        // again.
        if (!Trimmed(Text(fields, "BANK")).empty()) {
            ++out.lRefusedInList;
            continue;
        }

        const std::string sName = Trimmed(Text(fields, "ZAHLER"));
        const host::Variant vBetrag = fields.Item("BETRAG").Value();
        modSepaLists::DueDateFacts facts;
        facts.sLastschriftart = Text(fields, "Lastschriftart");
        facts.vAusfuehrungsdatum = fields.Item("Ausfuehrungsdatum").Value();
        facts.vUnterschrift = fields.Item("Unterschrift").Value();
        const auto verdict = modSepaLists::JudgeDueDate(facts, true, policy, dtToday, due);
        const auto cents = CentsOf(vBetrag);
        const std::string sMandat = Trimmed(Text(fields, "Mandat"));
        // Without a mandate reference the letter cannot name it, and the bank takes no debit.
        std::string sReason = verdict.sRefusal;
        if (sReason.empty() && !cents) sReason = "Betrag ist kein Betrag über 0 in ganzen Cent";
        if (sReason.empty() && sMandat.empty()) sReason = "Mandatsreferenz fehlt";
        if (!sReason.empty()) {
            // The amount is shown as the field holds it, since a refused amount may have no cents
            // form.
            out.notAnnounced.push_back({sName, vBetrag.ToText(), sReason});
            continue;
        }

        const std::string sIban = Trimmed(Text(fields, "IBAN"));
        // operator[] creates the payer on its first debit; its IBAN is kept as that first row
        // writes it, even when later rows of the same account space it differently.
        Payer& p = payers[{sName, IbanKey(sIban), sMandat}];
        if (p.debits.empty()) {
            p.sName = sName;
            p.sIban = sIban;
            p.sMandat = sMandat;
        }
        // `cents` holds a value here, since a row without one was refused above.
        p.debits.push_back(
            {verdict.dtDue, *cents,
             modSepaLists::JoinPurpose(Text(fields, "ERSTZEILE"), Text(fields, "ZWEITZEILE"))});
    }

    for (auto& [key, p] : payers) {
        // A stable sort keeps debits with the same due date in the order of the list.
        std::stable_sort(p.debits.begin(), p.debits.end(), [](const Debit& a, const Debit& b) {
            return a.dtDue.serial < b.dtDue.serial;
        });
        out.payers.push_back(std::move(p));
    }
    return out;
}

}  // namespace kmdta::prenotify
