/*
 * Matches each returned direct debit from a bank camt reading to one archived entry and records it
 * once in the returns table. ProcessReturns reads each file, opens a transaction and gives every
 * return line to a Processor built for that file. The Processor seeks the entry through Archive,
 * first by end-to-end id and then by mandate, amount and due date; Archive builds its lookup maps
 * on the first seek. When the match is unique and not yet recorded, Undo takes back the source
 * record's confirmation named in the table setting, and for the invoices table the payment, before
 * the returns entry is inserted. Archive oids seen so far are kept in a set, so reading a file
 * again yields AlreadyRecorded.
 */
#include "hostreturns/Returns.h"

#include <filesystem>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "host/AutomationError.h"
#include "host/DebitList.h"
#include "hostdb/Names.h"
#include "hostdb/ReturnsTable.h"
#include "hostdb/collect/Returned.h"

namespace hostreturns {
namespace {

using host::Variant;

using host::debits::kArchive;
using host::debits::kList;
// Name of the table property whose text SettingOf splits into the tab-separated setting.
constexpr const char* kSettingProperty = "KMDTA_SettingXml";
// Number of leading DupCheck characters that form the source record's oid; bySource_ keys and
// Line::sourceOid are both cut to this length, so they compare equal.
constexpr size_t kOidLength = 38;
// Positions in a table setting (tab-separated): the confirmation pair and the mandate's
// last-use field, as the run reads them.
constexpr size_t kPosConfirmationField = 8, kPosConfirmation = 9, kPosLastUse = 19;

// Used in every German message that names an amount, so all of them share the host's currency
// format.
std::string Amount(host::Currency c) { return host::FormatCurrency(c) + " EUR"; }

// Always returns at least one element, so fields[0] exists even for empty text; adjacent tabs give
// empty fields: "a\t\tb" gives {"a","","b"} and "" gives {""}.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line)
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    return out;
}

// The setting of a source table as the run finds it: the first table whose setting names it.
std::vector<std::string> SettingOf(host::Database& db, const std::string& source) {
    // Returns an empty vector when no table matches; Undo then reports that no confirmation is
    // set, and Handle leaves the mandate table and oid empty.
    auto& tables = db.GetTables();
    for (int i = 0; i < tables.Count(); ++i) {
        auto t = tables.Item(i);
        if (!t->HasProperties() || !t->GetProperties().Exists(kSettingProperty)) continue;
        auto fields = SplitTabs(t->GetProperties().Item(kSettingProperty).Value().ToText());
        // The first field names the source table; both sides go through Fold before the
        // comparison. Tables without properties or without the setting property are skipped.
        if (hostdb::Fold(fields[0]) == hostdb::Fold(source)) return fields;
    }
    return {};
}

// The archive: positioned on an entry by its end-to-end id, or by its mandate, amount and
// due date, both found among the entries read once (the archive has no index on either: it
// would cost every run).
class Archive {
public:
    // The archive table is fetched once by name; no rows are read until the first seek.
    explicit Archive(host::Database& db) : db_(db), table_(db.GetTables().Item(kArchive)) {}

    // After a successful seek the table is positioned on the entry, so Handle reads its Oid and
    // fields from the current record.
    host::Table& Table() { return *table_; }

    // False when no direct debit, or more than one, carries the id.
    bool SeekEndToEndId(const std::string& id) {
        // Only direct-debit rows are in byEndToEnd_, keyed by the folded id. An id carried by two
        // debits counts as not found, and Handle then falls back to mandate matching.
        Load();
        const auto it = byEndToEnd_.find(hostdb::Fold(id));
        if (it == byEndToEnd_.end() || it->second.size() != 1) return false;
        table_->SetIndex("DupCheck");
        return table_->Seek(Variant(rows_[it->second.front()].dupCheck));
    }

    // The number of direct debits that fit; positioned on the one when it is one.
    size_t SeekMandate(const ReturnLine& line) {
        // Example: mandate M has two debits of 12.50, due on different days; a return of 12.50
        // that names one of those days fits 1, and one without a due date fits 2 and is reported
        // Ambiguous.
        Load();
        std::vector<const Row*> fits;
        if (const auto it = byMandate_.find(hostdb::collect::MandateKey(line.mandateId));
            it != byMandate_.end())
            for (size_t i : it->second) {
                const Row& r = rows_[i];
                // Amounts are compared as scaled integers, so there is no rounding. A row without
                // a due date fits only a return that gives no due date.
                if (r.amount == line.amount.scaled &&
                    (!line.dueDate || (r.due && *r.due == *line.dueDate)))
                    fits.push_back(&r);
            }
        if (fits.size() == 1) {
            table_->SetIndex("DupCheck");
            // A unique fit that the DupCheck index cannot find returns 0, so Handle reports it
            // Unmatched.
            if (!table_->Seek(Variant(fits[0]->dupCheck))) return 0;
        }
        return fits.size();
    }

    // Whether a later debit of the same source record was transmitted after this one.
    bool LaterDebitOf(const std::string& sourceOid, const host::Date& due) {
        // Only rows indexed as debits are in bySource_; a row counts only if its due date is
        // strictly after the given one, and rows without a date never count.
        Load();
        const auto it = bySource_.find(sourceOid);
        if (it == bySource_.end()) return false;
        for (size_t i : it->second)
            if (rows_[i].due && *rows_[i].due > due) return true;
        return false;
    }

    // Text and Value read the current record, so they are meaningful only after a seek has
    // returned true.
    std::string Text(const char* field) { return table_->GetFields().Item(field).Value().ToText(); }
    Variant Value(const char* field) { return table_->GetFields().Item(field).Value(); }

private:
    // One archive entry as read. The mandate is stored as MandateKey and the end-to-end id folded,
    // so lookups use the same normalisation.
    struct Row {
        std::string dupCheck, mandate, endToEnd;
        std::int64_t amount = 0;
        std::optional<host::Date> due;
        bool debit = false;
    };

    // Reads every archive row in one GetValues call. The Archive lives inside one Processor, so it
    // reads once per file.
    void Load() {
        if (loaded_) return;
        loaded_ = true;
        static const char* const kFields[] = {
            "DupCheck",  "Mandat", "BETRAG", "Ausfuehrungsdatum", "ZahlungsinstrumenteKz",
            "EndToEndId"};
        std::vector<host::RequestPtr> requests;
        for (const char* f : kFields)
            requests.push_back(db_.GetParser().CreateRequest(std::string(kArchive) + "->" + f));
        // The grid's columns follow kFields, so the indexes 0 to 5 below must stay in step with
        // that array.
        const host::ValueGrid grid = table_->GetValues(requests, -1, 0, nullptr);
        for (int r = 0; r < grid.Rows(); ++r) {
            Row row;
            row.dupCheck = grid.Get(0, r).ToText();
            row.mandate = hostdb::collect::MandateKey(grid.Get(1, r).ToText());
            row.amount = grid.Get(2, r).ToCurrency().scaled;
            // A non-date value leaves due empty.
            if (grid.Get(3, r).type() == Variant::Type::Date) row.due = grid.Get(3, r).ToDate();
            row.debit = hostdb::Fold(grid.Get(4, r).ToText()) == "l";
            row.endToEnd = hostdb::Fold(grid.Get(5, r).ToText());
            // Rows whose instrument flag does not fold to "l" stay in rows_ but enter no map, so
            // they can never be matched.
            if (row.debit) {
                // The direct debits by what a return names them by (the source record: the first
                // characters of DupCheck), so that a statement of many lines is no scan each.
                const size_t i = rows_.size();
                byEndToEnd_[row.endToEnd].push_back(i);
                byMandate_[row.mandate].push_back(i);
                bySource_[row.dupCheck.substr(0, kOidLength)].push_back(i);
            }
            rows_.push_back(std::move(row));
        }
    }

    host::Database& db_;
    host::TablePtr table_;
    bool loaded_ = false;
    std::vector<Row> rows_;
    // The maps hold positions rather than pointers, because rows_ grows and may reallocate while
    // loading.
    std::unordered_map<std::string, std::vector<size_t>> byEndToEnd_, byMandate_, bySource_;
};

// Built once per file. recorded_ grows as lines are stored, so a second line of the same file that
// names the same entry gets AlreadyRecorded.
class Processor {
public:
    explicit Processor(host::Database& db) : db_(db), archive_(db) {
        // The entries recorded by earlier readings.
        auto t = db.GetTables().Item(hostdb::returns::kTable);
        // Every ArchivOid already in the returns table, read inside the file's transaction.
        for (t->GoTop(); !t->Eof(); t->Skip(1))
            recorded_.insert(t->GetFields().Item("ArchivOid").Value().ToText());
    }

    void Handle(Line& out, const std::string& file) {
        const ReturnLine& line = out.line;
        const std::string& id = line.endToEndId;
        // An empty id, or one that folds to "notprovided", is not looked up, and the line goes on
        // to mandate matching.
        if (!id.empty() && hostdb::Fold(id) != "notprovided" && archive_.SeekEndToEndId(id)) {
            out.byEndToEndId = true;
        } else if (line.mandateId.empty()) {
            out.outcome = Outcome::Unmatched;
            out.warnings.emplace_back(
                "Weder Ende-zu-Ende-Referenz noch Mandat passen zu einer "
                "übertragenen Lastschrift.");
            return;
        } else if (const size_t fits = archive_.SeekMandate(line); fits != 1) {
            out.outcome = fits ? Outcome::Ambiguous : Outcome::Unmatched;
            out.warnings.push_back(
                fits ? std::to_string(fits) +
                           " übertragene Lastschriften passen zu Mandat, Betrag und Fälligkeit; "
                           "keine wird angenommen."
                     : "Keine übertragene Lastschrift passt zu Mandat, Betrag und Fälligkeit.");
            return;
        }
        // From here the archive is positioned on the matched entry, and every field comes from its
        // current record.
        const std::string archiveOid = archive_.Table().Oid();
        const std::string dupCheck = archive_.Text("DupCheck");
        out.payer = archive_.Text("ZAHLER");
        out.purpose = archive_.Text("ERSTZEILE");
        out.sourceTable = archive_.Text("HerkunftsTabelle");
        out.sourceOid = dupCheck.substr(0, kOidLength);
        const Variant due = archive_.Value("Ausfuehrungsdatum");
        if (due.type() == Variant::Type::Date) out.due = due.ToDate();
        // An entry already recorded still gets payer, purpose, source and due filled in for the
        // report, but nothing is changed.
        if (recorded_.contains(archiveOid)) {
            out.outcome = Outcome::AlreadyRecorded;
            return;
        }
        const host::Currency booked = archive_.Value("BETRAG").ToCurrency();
        const std::string mandate = archive_.Text("Mandat");
        const std::string endToEnd = archive_.Text("EndToEndId");
        // A differing amount only warns: Undo takes back the archived amount, while the returns
        // entry stores the bank's amount.
        if (line.amount.scaled != booked.scaled)
            out.warnings.push_back("Die Bank nennt " + Amount(line.amount) +
                                   ", übertragen wurden " + Amount(booked) + ".");
        // Without a booking date from the bank, today's date is used.
        const host::Date returnedOn = line.bookedOn.value_or(host::Date::Today());

        const auto setting = SettingOf(db_, out.sourceTable);
        // Undo runs first, so its actions come before the consequence text in the note built
        // below.
        Undo(out, setting, booked, returnedOn);
        if (out.reason.consequence == Consequence::MandateEnded) {
            out.actions.push_back("Mandat " + mandate +
                                  " gesperrt: die nächste Übernahme übergeht es");
            WarnWaiting(out, mandate);
        } else {
            out.actions.emplace_back("Kann zu einem neuen Termin erneut eingezogen werden");
            // Charges are mentioned only when positive and CollectCharges returns true.
            if (line.charges.scaled > 0 && hostdb::collect::CollectCharges(db_))
                out.actions.push_back("Bankgebühren " + Amount(line.charges) +
                                      " werden mit dem erneuten Einzug eingezogen");
        }

        std::string mandateTable, mandateOid;
        if (setting.size() > kPosLastUse) {
            const std::string& lastUse = setting[kPosLastUse];
            // The last-use field reads as "table->field". Without "->", find returns npos and the
            // whole text is taken as the table. The mandate oid is filled in only when the mandate
            // lives in the source table itself.
            mandateTable = lastUse.substr(0, lastUse.find("->"));
            if (hostdb::Fold(mandateTable) == hostdb::Fold(out.sourceTable))
                mandateOid = out.sourceOid;
        }
        std::string note;
        // Joins the actions with "; ": {"A", "B"} becomes "A; B".
        for (const auto& a : out.actions) note += (note.empty() ? "" : "; ") + a;
        auto t = db_.GetTables().Item(hostdb::returns::kTable);
        // Starts from the default record, so any field not set below keeps its default.
        t->SetRecord(t->DefaultRecord());
        const std::pair<const char*, Variant> values[] = {
            {"Datum", Variant(returnedOn)},
            {"BETRAG", Variant(line.amount)},
            {"Gebuehren", Variant(line.charges)},
            {"Grund", Variant(out.reason.code)},
            {"GrundText", Variant(out.reason.text)},
            {"Folge", Variant(out.reason.consequence == Consequence::MandateEnded
                                  ? hostdb::returns::kMandateEnded
                                  : hostdb::returns::kCollectAgain)},
            {"EndToEndId", Variant(endToEnd)},
            {"Mandat", Variant(mandate)},
            {"ZAHLER", Variant(out.payer)},
            {"Ausfuehrungsdatum", due},
            {"ArchivOid", Variant(archiveOid)},
            {"HerkunftsTabelle", Variant(out.sourceTable)},
            {"HerkunftsOid", Variant(out.sourceOid)},
            {"MandatTabelle", Variant(mandateTable)},
            {"MandatOid", Variant(mandateOid)},
            {"Datei", Variant(std::filesystem::path(file).filename().string())},
            {"BankReferenz", Variant(line.bankReference)},
            {"Vermerk", Variant(note)},
        };
        for (const auto& [name, value] : values) t->GetFields().Item(name).SetValue(value);
        t->Insert(host::KALDB_NAV_NOEVENTS);
        // Added right after the insert, so a later line of the same file sees this entry as
        // recorded.
        recorded_.insert(archiveOid);
        out.outcome = Outcome::Recorded;
    }

private:
    // Takes back what the run wrote into the source record: the confirmation, and for an
    // invoice the payment it booked. The mandate's last-use date stays: it held no earlier
    // value to go back to.
    void Undo(Line& out, const std::vector<std::string>& setting, host::Currency booked,
              const host::Date& returnedOn) {
        auto& tables = db_.GetTables();
        // A missing table produces a warning and no actions.
        if (out.sourceTable.empty() || !tables.Exists(out.sourceTable)) {
            out.warnings.push_back("Die Quelltabelle '" + out.sourceTable +
                                   "' gibt es nicht: dort wurde nichts zurückgenommen.");
            return;
        }
        if (setting.size() <= kPosConfirmation || setting[kPosConfirmation].empty()) {
            out.actions.push_back("Keine Bestätigung eingestellt: im Datensatz von '" +
                                  out.sourceTable + "' nichts zurückzunehmen");
            return;
        }
        auto source = tables.Item(out.sourceTable);
        // FindOid positions the source table on the record; the field write and the 'Bezahlt'
        // change act on that record.
        if (!source->FindOid(out.sourceOid, host::KALDB_NAV_NOEVENTS)) {
            out.warnings.push_back("Der Datensatz " + out.sourceOid + " in '" + out.sourceTable +
                                   "' existiert nicht mehr: dort wurde nichts zurückgenommen.");
            return;
        }
        const std::string& field = setting[kPosConfirmationField];
        // The confirmation is kept when a later debit of the record exists; the invoice payment
        // below is still taken back.
        if (archive_.LaterDebitOf(out.sourceOid, out.due)) {
            out.warnings.push_back(
                "Eine spätere Lastschrift hat den Datensatz bestätigt: die "
                "Bestätigung im Feld '" +
                field + "' bleibt.");
        } else if (source->GetFields().Exists(field)) {
            ClearField(*source, field);
            source->Write(host::KALDB_NAV_NOEVENTS);
            out.actions.push_back("Bestätigung im Feld '" + field + "' von '" + out.sourceTable +
                                  "' zurückgenommen");
        }
        // Only a source table that folds to "rechnungen" gets a payment taken back.
        if (hostdb::Fold(out.sourceTable) != "rechnungen") return;
        if (tables.Exists("Rechnungszahlungen")) {
            auto payments = tables.Item("Rechnungszahlungen");
            payments->SetRecord(payments->DefaultRecord());
            auto& f = payments->GetFields();
            // The counter entry holds the archived amount negated; fields the payments table lacks
            // are skipped.
            const std::pair<const char*, Variant> values[] = {
                {"Datum", Variant(returnedOn)},
                {"Betrag", Variant(-booked.ToDouble())},
                {"Zahldatum", Variant(returnedOn)},
                {"Zahlungsart", Variant("Rücklastschrift")},
            };
            for (const auto& [name, value] : values)
                if (f.Exists(name)) f.Item(name).SetValue(value);
            payments->Insert(0);
            out.actions.push_back("Gegenbuchung über -" + Amount(booked) +
                                  " in 'Rechnungszahlungen' (Rücklastschrift)");
        } else if (source->GetFields().Exists("Bezahlt")) {
            auto& paid = source->GetFields().Item("Bezahlt");
            const host::Currency before = paid.Value().ToCurrency();
            // Clamped at zero: with Bezahlt 80.00 and 50.00 booked it becomes 30.00; with Bezahlt
            // 30.00 it becomes 0.00.
            const host::Currency after{std::max<std::int64_t>(0, before.scaled - booked.scaled)};
            paid.SetValue(Variant(after));
            source->Write(host::KALDB_NAV_NOEVENTS);
            out.actions.push_back("Rechnung wieder offen: 'Bezahlt' von " + Amount(before) +
                                  " auf " + Amount(after));
        }
    }

    // The field back at its default, as a new record has it.
    static void ClearField(host::Table& t, const std::string& name) {
        // Matches by position: field i gets defaults[i], up to the shorter of the two. It does not
        // write; Undo writes afterwards.
        const auto defaults = t.DefaultRecord();
        auto& fields = t.GetFields();
        for (int i = 0; i < fields.Count() && i < static_cast<int>(defaults.size()); ++i)
            if (hostdb::Fold(fields.Item(i).Name()) == hostdb::Fold(name))
                fields.Item(i).SetValue(defaults[i]);
    }

    // Entries of the ended mandate still waiting in the debit list: a run would send them.
    void WarnWaiting(Line& out, const std::string& mandate) {
        static const char* const kFields[] = {"Mandat", "ZAHLER", "Ausfuehrungsdatum",
                                              "ZahlungsinstrumenteKz"};
        std::vector<host::RequestPtr> requests;
        for (const char* f : kFields)
            requests.push_back(db_.GetParser().CreateRequest(std::string(kList) + "->" + f));
        // The debit list is read in one grid whose columns follow kFields.
        const auto grid = db_.GetTables().Item(kList)->GetValues(requests, -1, 0, nullptr);
        // Both sides go through MandateKey, the same normalisation the archive uses.
        const std::string key = hostdb::collect::MandateKey(mandate);
        for (int r = 0; r < grid.Rows(); ++r)
            if (hostdb::Fold(grid.Get(3, r).ToText()) == "l" &&
                hostdb::collect::MandateKey(grid.Get(0, r).ToText()) == key)
                out.warnings.push_back(
                    "In der Lastschriftliste wartet noch eine Lastschrift "
                    "dieses Mandats für '" +
                    grid.Get(1, r).ToText() + "' zum " + grid.Get(2, r).ToText() +
                    ": löschen Sie sie vor dem nächsten SEPA-Lauf.");
    }

    host::Database& db_;
    Archive archive_;
    std::unordered_set<std::string> recorded_;
};

}  // namespace

bool Result::Failed() const {
    // True as soon as any file carries an error, whether from reading or from storing.
    for (const auto& f : files)
        if (!f.error.empty()) return true;
    return false;
}

Result ProcessReturns(host::Database& db, const std::vector<std::string>& files) {
    Result result;
    for (const auto& path : files) {
        // A file that cannot be read is listed with its error, and no transaction is opened for
        // it.
        File file{path};
        CamtFile camt;
        try {
            camt = ReadCamt(path);
        } catch (const host::AutomationError& e) {
            file.error = e.description();
            result.files.push_back(file);
            continue;
        }
        file.kind = camt.kind;
        file.entries = camt.entries;
        std::vector<Line> lines;
        // The transaction also covers the Processor's constructor, which reads the entries already
        // recorded.
        db.BeginTransaction();
        try {
            Processor processor(db);
            for (const auto& l : camt.returns) {
                // The reason is looked up from the line's code before Handle, which decides the
                // consequence by it.
                Line line{path, l, LookUpReason(l.reasonCode)};
                processor.Handle(line, path);
                lines.push_back(std::move(line));
            }
            db.CommitTransaction();
        } catch (const std::exception& e) {
            // On any exception everything of this file is rolled back and its lines dropped, so
            // the result never lists lines that were not stored.
            db.RollbackTransaction();
            file.error = std::string("Die Rückgaben wurden nicht gespeichert: ") + e.what();
            lines.clear();
        }
        result.files.push_back(file);
        for (auto& l : lines) result.lines.push_back(std::move(l));
    }
    return result;
}

}  // namespace hostreturns
