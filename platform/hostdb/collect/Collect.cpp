#include "hostdb/collect/Collect.h"

#include "host/AutomationError.h"
#include "host/BusinessDays.h"
#include "host/DebitList.h"
#include "hostdb/Names.h"
#include "hostdb/collect/KnownPayments.h"
#include "hostdb/collect/LastDebits.h"
#include "hostdb/collect/Returned.h"
#include "hostdb/expr/Lexer.h"

namespace hostdb::collect {
namespace {

using host::AutomationError;
using host::Variant;

using host::debits::kList;
constexpr long kProgressEvery = 500;

[[noreturn]] void Refuse(const std::string& message) {
    throw AutomationError(host::err::InvalidArgument, "collect", message);
}

// A problem with one record: the record is skipped with this reason.
struct RecordProblem {
    std::string reason;
};

// The expressions in the order they are compiled and reported, with the dialog's captions.
struct Slot {
    const char* label;
    std::string Expressions::*expression;
};
constexpr Slot kSlots[] = {
    {"Zahlungspflichtiger", &Expressions::zahler},
    {"Betrag", &Expressions::betrag},
    {"Verwendungszweck1", &Expressions::ersteZeile},
    {"Verwendungszweck2", &Expressions::zweitZeile},
    {"IBAN", &Expressions::iban},
    {"BIC", &Expressions::bic},
    {"Mandat", &Expressions::mandat},
    {"Beschreibung", &Expressions::beschreibung},
    {"Art", &Expressions::art},
    {"Typ", &Expressions::typ},
    {"Status", &Expressions::status},
    {"Unterschrift", &Expressions::unterschrift},
    {"Startdatum", &Expressions::startdatum},
    {"LetzteVerwendung", &Expressions::letzteVerwendung},
    {"Ausführungsdatum", &Expressions::ausfuehrungsdatum},
};
enum SlotIndex {
    sZahler,
    sBetrag,
    sErsteZeile,
    sZweitZeile,
    sIban,
    sBic,
    sMandat,
    sBeschreibung,
    sArt,
    sTyp,
    sStatus,
    sUnterschrift,
    sStartdatum,
    sLetzteVerwendung,
    sAusfuehrungsdatum,
    kSlotCount
};
static_assert(std::size(kSlots) == kSlotCount);

// The tables an expression names before "->". An expression that does not tokenize names
// none here; compiling it reports the error.
std::vector<std::string> NamedTables(const std::string& expression) {
    std::vector<std::string> names;
    try {
        const auto tokens = expr::Tokenize(expression);
        for (size_t i = 0; i + 1 < tokens.size(); ++i)
            if (tokens[i].kind == expr::Tok::Name && tokens[i + 1].kind == expr::Tok::Arrow)
                names.push_back(tokens[i].text);
    } catch (const AutomationError&) {
    }
    return names;
}

bool IsBlank(const Variant& v) {
    if (v.IsEmpty() || v.IsNull()) return true;
    const std::string* t = v.AsText();
    return t && t->find_first_not_of(" \t") == std::string::npos;
}

std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The sequence of a direct debit, by the mandate's type (letter case and blanks ignored) and
// whether the mandate was used before: a one-off mandate ("OOFF") gives "O", the final debit
// of a recurrent one ("FNAL") "L"; any other type (usually "RCUR") the first debit "E" while
// the mandate was never used, else the following debit "F". A final debit under a mandate never
// used is its only one: a one-off debit.
std::string SequenceOf(const std::string& typ, bool used) {
    const std::string t = Fold(Trimmed(typ));
    if (t == "ooff" || (t == "fnal" && !used)) return "O";
    if (t == "fnal") return "L";
    return used ? "F" : "E";
}

// A text as a key part: without blanks, letters folded.
std::string KeyPart(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return Fold(out);
}

class Collector {
public:
    Collector(host::Database& db, const Expressions& e, const Options& o) : db_(db), e_(e), o_(o) {}

    Result Run() {
        Prepare();
        Result result;
        // The write lock first, then what is there: no other collection or run can store or
        // remove an entry between the check and the insert.
        db_.BeginTransaction();
        try {
            known_.emplace(db_);
            returned_.emplace(db_);
            if (!o_.transfers) lastDebits_.emplace(db_);
            collectCharges_ = !o_.transfers && CollectCharges(db_);
            Walk(result);
        } catch (...) {
            db_.RollbackTransaction();
            throw;
        }
        db_.CommitTransaction();
        return result;
    }

private:
    struct LinkedTable {
        host::TablePtr table;
        host::Field* oidField;  // of the source table
    };

    void Prepare() {
        auto& tables = db_.GetTables();
        if (!tables.Exists(e_.table))
            Refuse("Die Tabelle '" + e_.table + "' gibt es in dieser Datenbank nicht.");
        source_ = tables.Item(e_.table);
        if (Fold(source_->Name()).starts_with("kmdta_"))
            Refuse("Die Tabellen der Lastschriftliste sind keine Quelle.");
        for (const auto& l : o_.links) {
            if (!tables.Exists(l.table))
                Refuse("Die verknüpfte Tabelle '" + l.table + "' gibt es nicht.");
            if (!source_->GetFields().Exists(l.field))
                Refuse("Die Tabelle '" + source_->Name() + "' hat kein Feld '" + l.field +
                       "' für die Verknüpfung mit '" + l.table + "'.");
            links_.push_back({tables.Item(l.table), &source_->GetFields().Item(l.field)});
        }
        const auto unlinked = UnlinkedTables(e_, o_);
        if (!unlinked.empty())
            Refuse("Die Ausdrücke lesen die Tabelle '" + unlinked.front() +
                   "', die mit der Tabelle '" + source_->Name() + "' nicht verknüpft ist.");

        auto& parser = db_.GetParser();
        for (int i = 0; i < kSlotCount; ++i) {
            const std::string& text = e_.*kSlots[i].expression;
            // Only the mandate description may be left empty.
            if (Trimmed(text).empty() && i != sBeschreibung)
                Refuse("Der Ausdruck für '" + std::string(kSlots[i].label) +
                       "' ist leer: die Tabelleneinstellung von '" + source_->Name() +
                       "' ist unvollständig.");
            if (Trimmed(text).empty()) continue;
            try {
                requests_[i] = parser.CreateRequest(text);
            } catch (const AutomationError& err) {
                Refuse("Der Ausdruck für '" + std::string(kSlots[i].label) + "' (" + text +
                       ") ist fehlerhaft: " + err.description());
            }
        }
        if (!o_.filter.empty()) {
            for (const auto& name : NamedTables(o_.filter))
                for (const auto& l : o_.links) filterReadsLinks_ |= Fold(name) == Fold(l.table);
            try {
                filter_ = parser.CreateRequest(o_.filter);
            } catch (const AutomationError& err) {
                Refuse("Der Filter (" + o_.filter + ") ist fehlerhaft: " + err.description());
            }
        }
        const std::string& lastUse = e_.letzteVerwendung;
        const auto arrow = lastUse.find("->");
        if (arrow == std::string::npos)
            Refuse("'LetzteVerwendung' muss ein Feld als Tabelle->Feld nennen, nicht '" + lastUse +
                   "'.");
        mandateTable_ = tables.Item(Trimmed(lastUse.substr(0, arrow)));
        mandateTableName_ = mandateTable_->Name();
        if (mandateTable_ != source_) {
            bool linked = false;
            for (const auto& l : links_) linked = linked || l.table == mandateTable_;
            if (!linked)
                Refuse("Die Mandatstabelle '" + mandateTable_->Name() + "' ist mit der Tabelle '" +
                       source_->Name() + "' nicht verknüpft.");
        }
    }

    Variant Eval(int slot) {
        if (!requests_[slot]) return Variant(std::string());
        try {
            return requests_[slot]->Evaluate();
        } catch (const AutomationError& err) {
            throw RecordProblem{"Ausdruck für '" + std::string(kSlots[slot].label) +
                                "': " + err.description()};
        }
    }
    // The value converted as the field that takes it; a value that does not convert is a
    // problem of the record.
    template <typename F>
    auto As(int slot, F convert) {
        const Variant v = Eval(slot);
        try {
            return convert(v);
        } catch (const AutomationError&) {
            throw RecordProblem{"'" + std::string(kSlots[slot].label) + "' ergibt '" + v.ToText() +
                                "', das passt nicht in das Feld"};
        }
    }
    Variant OptionalDate(int slot) {
        return As(slot,
                  [](const Variant& v) { return IsBlank(v) ? Variant() : Variant(v.ToDate()); });
    }

    void PositionLinks() {
        for (const auto& l : links_) {
            const std::string oid = Trimmed(l.oidField->Value().ToText());
            if (oid.empty())
                throw RecordProblem{"Das Feld '" + l.oidField->Name() +
                                    "' ist leer: kein Datensatz in '" + l.table->Name() + "'"};
            if (!l.table->FindOid(oid))
                throw RecordProblem{"Der Datensatz " + oid + " in '" + l.table->Name() +
                                    "' existiert nicht"};
        }
    }

    void Walk(Result& result) {
        const long total = source_->RecordCount();
        long done = 0;
        source_->GoTop();
        while (!source_->Eof()) {
            const std::string oid = source_->Oid();
            std::string payer;
            try {
                // A filter on the source record alone comes first, so that the records it
                // leaves out need no linked record.
                bool take =
                    !o_.returnedOnly || (!o_.transfers && returned_->Open(source_->Name(), oid));
                take = take && (filterReadsLinks_ || !filter_ || Filter());
                if (take) PositionLinks();
                if (take && filterReadsLinks_) take = Filter();
                if (take) {
                    payer = Eval(sZahler).ToText();
                    Take(oid, payer, result);
                }
            } catch (const RecordProblem& p) {
                result.skipped.push_back({oid, payer, p.reason});
            }
            if (++done % kProgressEvery == 0 && o_.progress) o_.progress(done, total);
            source_->Skip(1);
        }
        if (o_.progress) o_.progress(done, total);
    }

    bool Filter() {
        try {
            return filter_->Evaluate().ToBool();
        } catch (const AutomationError& err) {
            throw RecordProblem{"Filter: " + err.description()};
        }
    }

    void Take(const std::string& oid, const std::string& payer, Result& result) {
        const host::Date asked = o_.date ? *o_.date : As(sAusfuehrungsdatum, [](const Variant& v) {
            if (IsBlank(v)) throw RecordProblem{"Kein Ausführungsdatum"};
            return v.ToDate();
        });
        Entry n;
        n.zahler = payer;
        n.ersteZeile = Eval(sErsteZeile).ToText();
        n.zweitZeile = Eval(sZweitZeile).ToText();
        n.iban = Eval(sIban).ToText();
        n.mandat = Eval(sMandat).ToText();
        const std::string dupCheck = DupCheckKey(oid, o_.transfers, asked);
        n.key = PaymentKey(
            {o_.transfers, n.mandat, n.iban, n.zahler, n.ersteZeile, n.zweitZeile, asked});
        if (const auto known = known_->Find(n.key, dupCheck)) {
            const Existing& e = *known;
            ++(e.transmitted ? result.alreadyTransmitted : result.alreadyListed);
            if (result.duplicates.size() < kDetailsKept)
                result.duplicates.push_back({oid, payer, e.payer, e.amount, e.transmitted});
            return;
        }
        n.betrag = As(sBetrag, [](const Variant& v) { return v.ToCurrency(); });
        if (n.betrag.scaled <= 0)
            throw RecordProblem{"Der Betrag " + Variant(n.betrag).ToText() +
                                " ist nicht größer als 0"};
        n.bic = Eval(sBic).ToText();
        Eval(sBeschreibung);
        n.art = Eval(sArt).ToText();
        const std::string typ = Eval(sTyp).ToText();
        const Variant status = Eval(sStatus);
        n.unterschrift = OptionalDate(sUnterschrift);
        n.mandatOid = mandateTable_ == source_ ? oid : mandateTable_->Oid();
        const Variant start = OptionalDate(sStartdatum);
        const Variant lastUse = Eval(sLetzteVerwendung);
        // A credit transfer has no mandate type: it keeps first/following by last use, as the
        // names of its files always had it.
        n.folge =
            o_.transfers ? (IsBlank(lastUse) ? "E" : "F") : SequenceOf(typ, !IsBlank(lastUse));
        // A day banks accept: a closing day, or one too close to today, moves on.
        const host::Date date = host::calendar::PossibleDueDate(asked, today_, !o_.transfers);
        if (!o_.transfers) {
            if (!StatusAllowsDebit(status))
                throw RecordProblem{"Der Mandatsstatus '" + status.ToText() +
                                    "' erlaubt keinen Einzug"};
            if (!start.IsEmpty() && date < start.ToDate())
                throw RecordProblem{"Das Mandat gilt erst ab " + start.ToText()};
            // A mandate signed later than today, or than the debit is due, does not yet
            // allow it.
            if (!n.unterschrift.IsEmpty() && n.unterschrift.ToDate() > today_)
                throw RecordProblem{"Das Mandat ist erst am " + n.unterschrift.ToText() +
                                    " unterschrieben, nach dem heutigen Tag"};
            if (!n.unterschrift.IsEmpty() && n.unterschrift.ToDate() > date)
                throw RecordProblem{"Das Mandat ist erst am " + n.unterschrift.ToText() +
                                    " unterschrieben, nach dem Ausführungsdatum " +
                                    Variant(date).ToText()};
            if (auto ended = returned_->MandateEnded(n.mandat)) throw RecordProblem{*ended};
            if (auto ended = lastDebits_->Ended(MandateOf(n))) throw RecordProblem{*ended};
            if (n.folge == "O" && !IsBlank(lastUse))
                throw RecordProblem{"Das Einmalmandat " + n.mandat + " wurde am " +
                                    lastUse.ToText() + " schon genutzt"};
            CheckNotLapsed(n, lastUse, date);
        }
        n.datum = date;
        // What changed of the mandate since its last debit goes with this one; a one-off
        // mandate has no earlier debit to amend. After a change of bank the rulebook asks
        // for a first debit, as under a new mandate after a final one.
        if (!o_.transfers && n.folge != "O") {
            n.change = lastDebits_->Changes(MandateOf(n));
            if (n.change.first) n.folge = "E";
        }
        Store(n, dupCheck);
        const auto* open = o_.transfers ? nullptr : returned_->Open(source_->Name(), oid);
        if (open) {
            ++result.recollected;
            if (collectCharges_) result.charges += StoreCharges(n, dupCheck, *open);
            returned_->MarkCollected(source_->Name(), oid, date);
        }
        if (date != asked && ++result.movedTotal <= static_cast<long>(kDetailsKept))
            result.moved.push_back({oid, payer, asked, date});
        ++result.collected;
    }

    struct Entry {
        std::string zahler, ersteZeile, zweitZeile, iban, bic, mandat, art, folge, mandatOid;
        std::string key;
        host::Currency betrag;
        host::Date datum;
        Variant unterschrift;
        MandateChange change;
    };

    // A mandate unused for 36 months has lapsed: counted from its last use, or from its
    // signature when it was never used. A last use that is no date cannot be judged.
    static void CheckNotLapsed(const Entry& n, const Variant& lastUse, const host::Date& due) {
        std::optional<host::Date> since;
        std::string what;
        if (!IsBlank(lastUse)) {
            try {
                since = lastUse.ToDate();
            } catch (const AutomationError&) {
                return;
            }
            what = "seit dem ";
        } else if (!n.unterschrift.IsEmpty()) {
            since = n.unterschrift.ToDate();
            what = "seit der Unterschrift am ";
        }
        if (!since || !host::calendar::MandateLapsed(*since, due)) return;
        throw RecordProblem{"Mandat " + n.mandat + " " + what + since->Format("dd.MM.yyyy") +
                            " nicht genutzt: nach 36 Monaten erloschen (Fälligkeit " +
                            due.Format("dd.MM.yyyy") + ")"};
    }

    MandateNow MandateOf(const Entry& n) const {
        return {mandateTableName_, n.mandatOid, n.mandat, n.iban, n.bic};
    }

    // The bank's charges of the returns of a payment collected again, each an entry of its
    // own beside it: same payer, mandate and due date, the reason in its purpose.
    long StoreCharges(const Entry& n, const std::string& dupCheck,
                      const std::vector<OpenReturn>& returns) {
        long stored = 0;
        for (const auto& r : returns) {
            if (r.charges.scaled <= 0) continue;
            Entry c = n;
            c.betrag = r.charges;
            c.zweitZeile = c.ersteZeile;
            c.ersteZeile = "Gebühr Rücklastschrift " + r.grund;
            c.key = n.key + "|R|" + r.oid;
            Store(c, dupCheck + "/R/" + r.oid);
            ++stored;
        }
        return stored;
    }

    void Store(const Entry& n, const std::string& key) {
        if (!list_) list_ = db_.GetTables().Item(kList);
        list_->SetRecord(list_->DefaultRecord());
        auto& f = list_->GetFields();
        const std::pair<const char*, Variant> values[] = {
            {"ZAHLER", Variant(n.zahler)},
            {"WAEHRUNG", Variant("EUR")},
            {"BETRAG", Variant(n.betrag)},
            {"ERSTZEILE", Variant(n.ersteZeile)},
            {"ZWEITZEILE", Variant(n.zweitZeile)},
            {"HerkunftsTabelle", Variant(source_->Name())},
            {"DupCheck", Variant(key)},
            {"IBAN", Variant(n.iban)},
            {"SWIFTBIC", Variant(n.bic)},
            {"Ausfuehrungsdatum", Variant(n.datum)},
            {"Lastschriftfolge", Variant(n.folge)},
            {"Lastschriftart", Variant(n.art)},
            {"Mandat", Variant(n.mandat)},
            {"Unterschrift", n.unterschrift},
            {"MandatTabelle", Variant(mandateTable_->Name())},
            {"MandatOid", Variant(n.mandatOid)},
            {"ZahlungsinstrumenteKz", Variant(o_.transfers ? "G" : "L")},
            {"Zahlungsschluessel", Variant(n.key)},
            {"MandatBisher", Variant(n.change.mandatBisher)},
            {"GlaeubigerIDBisher", Variant(n.change.glaeubigerIdBisher)},
            {"IBANBisher", Variant(n.change.ibanBisher)},
            {"Bankwechsel", Variant(n.change.bankwechsel)},
        };
        for (const auto& [name, value] : values) f.Item(name).SetValue(value);
        list_->Insert();
    }

    host::Database& db_;
    const Expressions& e_;
    const Options& o_;
    host::TablePtr source_;
    host::TablePtr mandateTable_;
    std::string mandateTableName_;
    host::TablePtr list_;
    std::vector<LinkedTable> links_;
    host::RequestPtr requests_[kSlotCount];
    host::RequestPtr filter_;
    bool filterReadsLinks_ = false;
    // Asked inside the transaction: it finds the entries stored by this collection, too.
    std::optional<KnownPayments> known_;
    std::optional<Returned> returned_;
    std::optional<LastDebits> lastDebits_;  // direct debits only
    bool collectCharges_ = false;
    const host::Date today_ = host::Date::Today();
};

}  // namespace

std::vector<std::string> UnlinkedTables(const Expressions& e, const Options& options) {
    std::vector<std::string> texts;
    for (const auto& s : kSlots) texts.push_back(e.*s.expression);
    texts.push_back(options.filter);
    std::vector<std::string> out;
    for (const auto& text : texts)
        for (const auto& name : NamedTables(text)) {
            bool known = Fold(name) == Fold(e.table);
            for (const auto& l : options.links) known = known || Fold(name) == Fold(l.table);
            for (const auto& o : out) known = known || Fold(name) == Fold(o);
            if (!known) out.push_back(name);
        }
    return out;
}

std::string DupCheckKey(const std::string& oid, bool transfers, const host::Date& date) {
    return oid + (transfers ? "/G/" : "/L/") + date.Format("yyyy-MM-dd");
}

std::string PaymentKey(const PaymentFields& p) {
    std::string key =
        p.transfers ? "G|" + KeyPart(p.iban) + "|" + KeyPart(p.zahler) : "L|" + KeyPart(p.mandat);
    return key + "|" + p.date.Format("yyyy-MM-dd") + "|" + KeyPart(p.ersteZeile) + "|" +
           KeyPart(p.zweitZeile);
}

std::optional<host::Date> PaymentKeyDate(std::string_view key) {
    // The date is the first part of the form yyyy-MM-dd after the instrument: key parts have
    // no blanks, and a mandate reference or name of that very form is not to be expected.
    const auto isDate = [](std::string_view p) {
        if (p.size() != 10 || p[4] != '-' || p[7] != '-') return false;
        for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
            if (p[i] < '0' || p[i] > '9') return false;
        return true;
    };
    if (!key.starts_with("L|") && !key.starts_with("G|")) return std::nullopt;
    for (size_t at = key.find('|'); at != std::string_view::npos;) {
        const size_t end = key.find('|', at + 1);
        const std::string_view part = key.substr(
            at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
        if (isDate(part)) {
            try {
                return Variant(std::string(part)).ToDate();
            } catch (const AutomationError&) {
                return std::nullopt;
            }
        }
        at = end;
    }
    return std::nullopt;
}

const std::vector<std::string>& UsableStatusWords() {
    static const std::vector<std::string> words = {"aktiv", "gültig", "erteilt",
                                                   "ja",    "wahr",   "true"};
    return words;
}

bool StatusAllowsDebit(const host::Variant& status) {
    if (status.type() == Variant::Type::Boolean) return status.ToBool();
    const std::string word = Fold(Trimmed(status.ToText()));
    for (const auto& w : UsableStatusWords())
        if (word == Fold(w)) return true;
    return false;
}

Result Collect(host::Database& db, const Expressions& e, const Options& options) {
    return Collector(db, e, options).Run();
}

}  // namespace hostdb::collect
