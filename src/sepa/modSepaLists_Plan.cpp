// Before the walk: which entries can be sent at all, on which due date, under which scheme,
// and in which order, so that every group (due date, sequence type, scheme) is one run of
// consecutive rows.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/Globals.h"
#include "common/Text.h"
#include "common/modTools.h"
#include "host/BusinessDays.h"
#include "host/UserInteraction.h"
#include "sepa/SepaRun.h"

namespace kmdta::modSepaLists {

namespace {

constexpr const char* kDueDateSetting = "KMSEPA_Faelligkeit";

struct PolicyWord {
    const char* sWord;
    DueDatePolicy policy;
};
constexpr PolicyWord kPolicies[] = {
    {"Verschieben", DueDatePolicy::Move},
    {"Ablehnen", DueDatePolicy::Refuse},
};

// The kinds of direct debit the library writes, by the text of Lastschriftart (without
// blanks, in capitals).
struct Scheme {
    const char* sKind;
    std::int32_t lScheme;
};
constexpr Scheme kSchemes[] = {
    // Entries saved through the host's list view carry no kind: they are CORE debits.
    {"", kSchemeCore},
    {"CORE", kSchemeCore},
    {"B2B", kSchemeB2B},
};

host::Date DayOf(host::Date dt) { return host::Date{std::floor(dt.serial)}; }

std::string DayText(host::Date dt) { return dt.Format("dd.MM.yyyy"); }

// Why a due date the bank would not take is not possible, first reason first.
std::string DueDateProblem(host::Date dtDay, host::Date dtToday, host::Date dtPossible) {
    std::string sWhy;
    if (dtDay < dtToday)
        sWhy = "liegt in der Vergangenheit";
    else if (!host::calendar::IsBusinessDay(dtDay))
        sWhy = "ist kein Bankarbeitstag";
    else
        sWhy = "ist bei Einreichung heute nicht mehr erreichbar";
    return "Fälligkeitstag " + DayText(dtDay) + " " + sWhy +
           " (frühestens möglich: " + DayText(dtPossible) + ")";
}

}  // namespace

bool GetDueDatePolicy(DueDatePolicy& policy) {
    const std::string sValue = modTools::ReadDatabaseSetting(kDueDateSetting, "");
    std::string sWord = sValue;
    sWord.erase(0, sWord.find_first_not_of(' '));
    sWord.erase(sWord.find_last_not_of(' ') + 1);
    if (sWord.empty()) {
        policy = DueDatePolicy::Move;
        return true;
    }
    for (const auto& p : kPolicies) {
        if (text::EqualsIgnoreCase(sWord, p.sWord)) {
            policy = p.policy;
            return true;
        }
    }
    Msg("Die Datenbankeigenschaft '" + std::string(kDueDateSetting) + "' enthält \"" + sValue +
            "\"." + kCrLf +
            "Möglich sind \"Verschieben\" (Fälligkeitstage, die die Bank nicht "
            "annimmt, auf den nächsten möglichen Bankarbeitstag legen) und \"Ablehnen\"." +
            kCrLf + kCrLf + "Es wurde keine Datei erstellt.",
        host::mb::Exclamation);
    return false;
}

std::optional<std::int32_t> SchemeOf(std::string_view sLastschriftart) {
    std::string sKind;
    for (char c : sLastschriftart)
        if (!std::isspace(static_cast<unsigned char>(c)))
            sKind += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& s : kSchemes)
        if (sKind == s.sKind) return s.lScheme;
    return std::nullopt;
}

std::optional<host::Date> DateOf(const host::Variant& value) {
    if (value.IsEmpty() || value.IsNull()) return std::nullopt;
    if (const std::string* s = value.AsText(); s && s->find_first_not_of(' ') == std::string::npos)
        return std::nullopt;
    try {
        const host::Date dt = value.ToDate();
        if (dt.serial == 0.0) return std::nullopt;  // the host's empty date
        return dt;
    } catch (const host::AutomationError&) {
        return std::nullopt;
    }
}

DueVerdict JudgeDueDate(const DueDateFacts& facts, bool bDebit, DueDatePolicy policy,
                        host::Date dtToday, PossibleDueDates& due) {
    DueVerdict v;
    if (bDebit) {
        const std::string& sKind = facts.sLastschriftart;
        const auto lScheme = SchemeOf(sKind);
        if (!lScheme) {
            v.sRefusal = "Unbekannte Lastschriftart \"" + sKind + "\" (möglich: CORE, B2B)";
            return v;
        }
        v.plan.lScheme = *lScheme;
    }

    const auto dtEntered = DateOf(facts.vAusfuehrungsdatum);
    if (!dtEntered) {
        v.sRefusal = "Fälligkeitstag fehlt";
        return v;
    }

    if (bDebit) {
        const auto dtSigned = DateOf(facts.vUnterschrift);
        if (!dtSigned) {
            v.sRefusal = "Datum der Mandatsunterschrift fehlt";
            return v;
        }
        if (DayOf(*dtSigned) > dtToday) {
            v.sRefusal =
                "Mandat erst am " + DayText(*dtSigned) + " unterschrieben, nach dem heutigen Tag";
            return v;
        }
    }

    const host::Date dtDay = DayOf(*dtEntered);
    const host::Date dtPossible = due.Possible(dtDay);
    v.dtDue = *dtEntered;
    if (dtPossible != dtDay) {
        if (policy == DueDatePolicy::Refuse) {
            v.sRefusal = DueDateProblem(dtDay, dtToday, dtPossible);
            return v;
        }
        v.plan.dtRequested = *dtEntered;
        v.dtDue = dtPossible;
    }
    // A debit's due date is now a business day after today, so a mandate signed by today was
    // signed before it.
    return v;
}

DueDateFacts SepaRun::FactsOf(const std::vector<host::Variant>& values) const {
    DueDateFacts f;
    f.vAusfuehrungsdatum = values[colAusfuehrungsdatum];
    if (IsDebit()) {
        f.sLastschriftart = values[colLastschriftart].ToText();
        f.vUnterschrift = values[colUnterschrift];
    }
    return f;
}

// The refusals found before the walk, written in one transaction of their own. Payer and
// amount are read from the record here: the bulk read leaves them out, as only refused entries
// need them before the walk.
void SepaRun::WriteRefusals(const std::vector<PlanRefusal>& refusals) {
    if (refusals.empty()) return;
    struct Reported {
        std::string sZahler;
        host::Variant vBetrag;
        const std::string* sReason;
    };
    std::vector<Reported> reports;
    host::Transaction transaction(*gDB);
    for (const auto& r : refusals) {
        if (!mtblLs->FindOid(r.sOid, 0)) continue;  // deleted meanwhile
        MarkRefused(r.sReason);
        host::Fields& fields = mtblLs->GetFields();
        reports.push_back(
            {fields.Item("ZAHLER").Value().ToText(), fields.Item("BETRAG").Value(), &r.sReason});
    }
    transaction.Commit();
    for (const auto& r : reports) ReportRefused(r.sZahler, r.vBetrag, *r.sReason);
}

bool SepaRun::PlanEntries(DueDatePolicy policy, long& lRead) {
    lRead = 0;
    arLs.clear();
    mOids = OidStore();
    mSequences = SequenceTexts();
    const bool bDebit = IsDebit();
    const host::Date dtToday = DayOf(host::Date::Today());
    PossibleDueDates due(dtToday, bDebit);
    std::vector<PlanRefusal> refusals;
    // Each entry is judged as it is read; only what the walk needs of it is kept.
    const bool bRead = ReadLs(false, [&](const std::string& sOid, std::vector<host::Variant>& v) {
        ++lRead;
        const DueVerdict verdict = JudgeDueDate(FactsOf(v), bDebit, policy, dtToday, due);
        if (!verdict.sRefusal.empty()) {
            refusals.push_back({sOid, verdict.sRefusal});
            return;
        }
        PlannedRow row;
        row.dtDue = verdict.dtDue.serial;
        row.lOid = mOids.Add(sOid);
        row.lSequence = mSequences.Add(v[colLastschriftfolge].ToText());
        row.lScheme = static_cast<std::uint8_t>(verdict.plan.lScheme);
        row.bMoved = verdict.plan.dtRequested.has_value();
        arLs.push_back(row);
    });
    if (!bRead) {
        arLs.clear();
        return false;
    }
    try {
        WriteRefusals(refusals);

        // The index "Ausgabe" delivers the rows by due date and sequence type; a moved date
        // and the scheme are sorted in here. The sort is stable, so a group keeps the order
        // of the index. Sequence types compare without regard to case: by the rank of their
        // text in capitals.
        std::vector<std::uint16_t> byKey(mSequences.Size());
        for (std::uint16_t i = 0; i < mSequences.Size(); ++i) byKey[i] = i;
        std::sort(byKey.begin(), byKey.end(), [&](std::uint16_t a, std::uint16_t b) {
            return mSequences.Key(a) < mSequences.Key(b);
        });
        std::vector<std::uint16_t> rank(byKey.size());
        for (std::size_t i = 0, r = 0; i < byKey.size(); ++i) {
            if (i > 0 && mSequences.Key(byKey[i]) != mSequences.Key(byKey[i - 1])) ++r;
            rank[byKey[i]] = static_cast<std::uint16_t>(r);
        }
        std::stable_sort(arLs.begin(), arLs.end(), [&](const PlannedRow& a, const PlannedRow& b) {
            if (a.dtDue != b.dtDue) return a.dtDue < b.dtDue;
            if (rank[a.lSequence] != rank[b.lSequence])
                return rank[a.lSequence] < rank[b.lSequence];
            return a.lScheme < b.lScheme;
        });
        return true;
    } catch (...) {
        arLs.clear();
        ShowError("PlanEntries");
        return false;
    }
}

}  // namespace kmdta::modSepaLists
