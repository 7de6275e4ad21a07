/*
 * Fills the demo's source tables and the debit list, each call inside one database transaction.
 * Every row goes through Insert, which returns the new row's object id. Later rows store those ids
 * to link invoices and refunds to addresses, and entries to their invoices. SamplePeople and
 * kBanks supply names, IBANs and BICs. All dates are counted in days from today, so the demo's
 * data stays current whenever it is built.
 */
#include "demo/DemoEntries.h"

#include <algorithm>
#include <string>
#include <vector>

#include "demo/Iban.h"
#include "host/BusinessDays.h"
#include "host/DebitList.h"

namespace kmdta::demo {

namespace {

using host::Variant;

// One record: field names and values, written into a new row of the table.
struct Value {
    const char* field;
    Variant value;
};

// Starts from the table's default record, so fields left out of `values` keep what that record
// holds. The Oid read after the insert is what callers store as the link to the new row.
std::string Insert(host::Table& table, const std::vector<Value>& values) {
    table.SetRecord(table.DefaultRecord(0));
    host::Fields& fields = table.GetFields();
    for (const auto& v : values) fields.Item(v.field).SetValue(v.value);
    table.Insert(0);
    return table.Oid();
}

// A bank code and its BIC. Rows pick a whole entry by index, so an account's bank code and its BIC
// always come from the same bank.
struct Bank {
    const char* blz;
    const char* bic;
};
const Bank kBanks[] = {
    {"25050180", "SPKHDE2HXXX"}, {"20050550", "HASPDEHHXXX"}, {"37040044", "COBADEFFXXX"},
    {"70150000", "SSKMDEMMXXX"}, {"10010010", "PBNKDEFFXXX"}, {"43060967", "GENODEM1GLS"},
    {"50010517", "INGDDEFFXXX"}, {"60050101", "SOLADEST600"},
};

struct Person {
    const char* vorname;
    const char* name;
    const char* strasse;
    const char* plz;
    const char* ort;
    const char* land;
    std::string iban;
    std::string bic;
    bool usedBefore;           // the mandate was used before: the next debit follows
    const char* art = "CORE";  // "B2B": a firm with a business mandate
};

// Eight people: six German accounts built by GermanIban from a kBanks code, plus one Austrian and
// one Dutch IBAN given whole. AddSampleRecords uses their positions as indices, for the invoice
// amounts and for the refunds.
std::vector<Person> SamplePeople() {
    return {
        {"Anna", "Becker", "Lindenstraße 4", "30159", "Hannover", "DE",
         GermanIban(kBanks[0].blz, 1234567890), kBanks[0].bic, false},
        {"Bernd", "Schulz", "Am Markt 12", "20095", "Hamburg", "DE",
         GermanIban(kBanks[1].blz, 2345678901), kBanks[1].bic, true},
        {"Wagner", "Musikalien GmbH", "Hohe Straße 88", "50667", "Köln", "DE",
         GermanIban(kBanks[2].blz, 532013000), kBanks[2].bic, true, "B2B"},
        {"Dieter", "Hofmann", "Leopoldstraße 150", "80804", "München", "DE",
         GermanIban(kBanks[3].blz, 4567890), kBanks[3].bic, false},
        {"Eva", "Neumann", "Kastanienallee 7", "10435", "Berlin", "DE",
         GermanIban(kBanks[4].blz, 987654321), kBanks[4].bic, true},
        {"Franz", "Gruber", "Mariahilfer Straße 120, Stiege 2, Tür 14", "1070", "Wien", "AT",
         "AT611904300234573201", "BKAUATWWXXX", true},
        {"Joost", "de Vries", "Keizersgracht 123", "1015 CJ", "Amsterdam", "NL",
         "NL91ABNA0417164300", "ABNANL2AXXX", false},
        {"Greta", "Lehmann", "Kortumstraße 21", "44787", "Bochum", "DE",
         GermanIban(kBanks[5].blz, 11223344), kBanks[5].bic, true},
    };
}

// Today shifted by n days on the host's serial day count; for example, Days(-400) is 400 days ago.
host::Date Days(int n) { return host::Date{host::Date::Today().serial + n}; }

// The first day from `n` days on that a direct debit submitted today can be due on.
host::Date DueInDays(int n) {
    return host::calendar::PossibleDueDate(Days(n), host::Date::Today(), true);
}

// The payment data of an entry as the host computes it from the table setting.
struct Entry {
    std::string zahler;
    host::Currency betrag;
    std::string erstZeile;
    std::string zweitZeile;
    std::string herkunft;
    std::string sourceOid;
    std::string dupSuffix;
    std::string iban;
    std::string bic;
    host::Date datum;
    std::string folge;
    std::string art;
    std::string mandat;
    host::Date unterschrift;
    std::string mandatTabelle;
    std::string mandatOid;
    std::string kz;
};

// Writes one debit-list row; the currency is always EUR, and DupCheck is sourceOid directly
// followed by dupSuffix.
void AddEntry(host::Table& ls, const Entry& e) {
    Insert(ls, {{"ZAHLER", Variant(e.zahler)},
                {"WAEHRUNG", Variant("EUR")},
                {"BETRAG", Variant(e.betrag)},
                {"ERSTZEILE", Variant(e.erstZeile)},
                {"ZWEITZEILE", Variant(e.zweitZeile)},
                {"HerkunftsTabelle", Variant(e.herkunft)},
                {"DupCheck", Variant(e.sourceOid + e.dupSuffix)},
                {"IBAN", Variant(e.iban)},
                {"SWIFTBIC", Variant(e.bic)},
                {"Ausfuehrungsdatum", Variant(e.datum)},
                {"Lastschriftfolge", Variant(e.folge)},
                {"Lastschriftart", Variant(e.art)},
                {"Mandat", Variant(e.mandat)},
                {"Unterschrift", Variant(e.unterschrift)},
                {"MandatTabelle", Variant(e.mandatTabelle)},
                {"MandatOid", Variant(e.mandatOid)},
                {"ZahlungsinstrumenteKz", Variant(e.kz)}});
}

// Stores the person as an address under the given mandate reference and returns the address's oid.
// Kontoinhaber is "Vorname Name", for example "Anna Becker". LetzteVerwendung is 50 days ago for a
// used mandate and an empty Variant otherwise.
std::string AddAddress(host::Table& adressen, const Person& p, const std::string& mandat) {
    std::vector<Value> values = {
        {"Name", Variant(p.name)},
        {"Vorname", Variant(p.vorname)},
        {"Strasse", Variant(p.strasse)},
        {"PLZ", Variant(p.plz)},
        {"Ort", Variant(p.ort)},
        {"Land", Variant(p.land)},
        {"Kontoinhaber", Variant(std::string(p.vorname) + " " + p.name)},
        {"IBAN", Variant(p.iban)},
        {"BIC", Variant(p.bic)},
        {"Mandat", Variant(mandat)},
        {"Lastschriftart", Variant(p.art)},
        // Dated from today, so that no mandate of the demo has lapsed (36 months unused).
        {"Unterschrift", Variant(Days(-400))},
        {"LetzteVerwendung", p.usedBefore ? Variant(Days(-50)) : Variant()}};
    return Insert(adressen, values);
}

// Runs the work in one transaction of the database.
template <typename F>
void InTransaction(host::Database& db, F&& work) {
    // Commits only if `work` returns normally. Any exception rolls back everything the lambda
    // wrote and is rethrown to the caller.
    db.BeginTransaction();
    try {
        work();
    } catch (...) {
        db.RollbackTransaction();
        throw;
    }
    db.CommitTransaction();
}

}  // namespace

// Adds eight addresses with one invoice each, six members and four refunds, all in one
// transaction. Address i gets mandate MV-2021-(101+i) and invoice R-2024-(1001+i), dated ten days
// ago; for example, the first gets MV-2021-101 and R-2024-1001.
void AddSampleRecords(host::Database& db) {
    InTransaction(db, [&] {
        host::Tables& tables = db.GetTables();
        auto adressen = tables.Item("Adressen");
        auto rechnungen = tables.Item("Rechnungen");
        auto mitglieder = tables.Item("Mitglieder");
        auto erstattungen = tables.Item("Erstattungen");

        // Invoices, one per address; the last address carries a mistyped IBAN.
        auto people = SamplePeople();
        // Indices 10 and 11 of a German IBAN are the last two digits of the bank code. The last
        // person's code 43060967 is therefore stored as 43060976, while the check digits were
        // computed for the unswapped number.
        std::swap(people.back().iban[10], people.back().iban[11]);  // a transposition
        std::vector<std::string> addressOids;
        // One amount per person, in the order of SamplePeople; the array is indexed with the same
        // i.
        const long kCents[] = {4990, 12000, 8550, 23999, 1500, 6000, 31075, 9900};
        for (size_t i = 0; i < people.size(); ++i) {
            const Person& p = people[i];
            const std::string mandat = "MV-2021-" + std::to_string(101 + i);
            const std::string adresse = AddAddress(*adressen, p, mandat);
            addressOids.push_back(adresse);
            const std::string nummer = "R-2024-" + std::to_string(1001 + i);
            const std::string text =
                i % 2 ? "Notenmaterial und Probenwochenende" : "Instrumentenmiete";
            Insert(*rechnungen, {{"Nummer", Variant(nummer)},
                                 {"Datum", Variant(Days(-10))},
                                 {"AdresseOid", Variant(adresse)},
                                 {"Betrag", Variant(host::Currency::FromCents(kCents[i]))},
                                 {"Text", Variant(text)}});
        }

        // Members with their own mandates; one BIC is mistyped, one mandate is missing.
        struct Member {
            const char* vorname;
            const char* name;
            int bank;
            long long account;
            const char* mandat;
            const char* bic;  // nullptr: the bank's
            bool first;
        };
        // `bank` indexes kBanks. A `first` member has no earlier collection, and its fee is 30.00
        // instead of 60.00.
        const Member kMembers[] = {
            {"Hanna", "Krüger", 0, 5550001, "MV-M-001", nullptr, false},
            {"Ingo", "Schmitt", 6, 5550002, "MV-M-002", nullptr, false},
            {"Jana", "Weiß", 2, 5550003, "MV-M-003", nullptr, false},
            {"Karl", "Brandt", 7, 5550004, "MV-M-004", nullptr, true},
            {"Lena", "Vogel", 4, 5550005, "MV-M-005", "PBNKDEF", false},
            {"Moritz", "Haas", 1, 5550006, "", nullptr, true},
        };
        int number = 1;
        for (const auto& m : kMembers) {
            const std::string nummer = "M-" + std::to_string(100 + number++);
            const std::string iban = GermanIban(kBanks[m.bank].blz, m.account);
            // A null bic takes the BIC of the member's bank; the one non-null value is stored as
            // given.
            const std::string bic = m.bic ? m.bic : kBanks[m.bank].bic;
            std::vector<Value> values = {
                {"Mitgliedsnummer", Variant(nummer)},
                {"Name", Variant(m.name)},
                {"Vorname", Variant(m.vorname)},
                {"Beitrag", Variant(host::Currency::FromCents(m.first ? 3000 : 6000))},
                {"Kontoinhaber", Variant(std::string(m.vorname) + " " + m.name)},
                {"IBAN", Variant(iban)},
                {"BIC", Variant(bic)},
                {"Mandat", Variant(m.mandat)},
                {"Unterschrift", Variant(Days(-300))},
                {"LetzterEinzug", m.first ? Variant() : Variant(Days(-60))}};
            Insert(*mitglieder, values);
        }

        // Refunds, paid by credit transfer; one has no amount.
        struct Refund {
            size_t person;
            long cents;
            const char* grund;
        };
        // `person` indexes addressOids, so it must stay below the number of sample people; for
        // example, 1 links the refund to Bernd Schulz's address.
        const Refund kRefunds[] = {
            {1, 2500, "Erstattung Fahrtkosten"},
            {5, 4000, "Erstattung Konzertkarten"},
            {4, 1250, "Erstattung Auslagen Sommerfest"},
            {2, 0, "Erstattung Notenkauf"},
        };
        for (const auto& r : kRefunds)
            Insert(*erstattungen, {{"AdresseOid", Variant(addressOids[r.person])},
                                   {"Betrag", Variant(host::Currency::FromCents(r.cents))},
                                   {"Grund", Variant(r.grund)}});
    });
}

// Creates at most 1000 addresses, then `count` invoices with one debit entry each, all in one
// transaction. Invoices cycle through the addresses. With count 2500, address 7 pays invoices 7,
// 1007 and 2007, and all three share its mandate and its first or follow-up state.
void AddBulkEntries(host::Database& db, long count) {
    InTransaction(db, [&] {
        host::Tables& tables = db.GetTables();
        auto adressen = tables.Item("Adressen");
        auto rechnungen = tables.Item("Rechnungen");
        auto ls = tables.Item(host::debits::kList);
        const host::Date d1 = DueInDays(5), d2 = DueInDays(12);
        static const char* const kNames[] = {"Becker", "Schulz",  "Wagner", "Hofmann", "Neumann",
                                             "Krüger", "Schmitt", "Weiß",   "Brandt",  "Vogel"};
        // The lower bound of 1 keeps the modulo below from dividing by zero. With count 0 or less,
        // neither loop writes a row.
        const long addresses = std::clamp(count, 1L, 1000L);
        struct Payer {
            std::string oid, holder, iban, bic, mandat, art;
            bool first;
        };
        std::vector<Payer> payers;
        for (long a = 0; a < addresses && a < count; ++a) {
            const Bank& bank = kBanks[a % std::size(kBanks)];
            const bool bFirm = a % 10 == 9;  // one customer in ten signed a B2B mandate
            // Account numbers 3000000000 + a keep every IBAN distinct. Addresses 0, 3, 6 and so on
            // have an unused mandate, so their entries get sequence E and all others F.
            Person p{bFirm ? "Firma" : "Kunde",
                     kNames[a % std::size(kNames)],
                     "Hauptstraße 1",
                     "30159",
                     "Hannover",
                     "DE",
                     GermanIban(bank.blz, 3000000000LL + a),
                     bank.bic,
                     a % 3 != 0,
                     bFirm ? "B2B" : "CORE"};
            const std::string mandat = "KD-" + std::to_string(10000 + a);
            payers.push_back({AddAddress(*adressen, p, mandat),
                              std::string(p.vorname) + " " + p.name, p.iban, p.bic, mandat, p.art,
                              !p.usedBefore});
        }
        // Two billing runs, as a firm makes them: the first half of the invoices is
        // collected on one date, the second half on the other. Within a run, first and
        // follow-up debits come mixed, in the order of the customers.
        for (long i = 0; i < count; ++i) {
            const Payer& payer = payers[static_cast<size_t>(i % addresses)];
            // Integer halving: with count 5, invoices 0 and 1 take d1, and invoices 2 to 4 take
            // d2.
            const host::Date datum = i < count / 2 ? d1 : d2;
            const std::string nummer = "R-" + std::to_string(100000 + i);
            // Amounts run from 10.00 to 99.99 euro and repeat every 9000 invoices.
            const host::Currency betrag = host::Currency::FromCents(1000 + (i % 9000));
            const std::string rechnung = Insert(*rechnungen, {{"Nummer", Variant(nummer)},
                                                              {"Datum", Variant(Days(-10))},
                                                              {"AdresseOid", Variant(payer.oid)},
                                                              {"Betrag", Variant(betrag)},
                                                              {"Text", Variant("Abonnement")}});
            // The entry copies the invoice amount. Its DupCheck is the invoice oid plus "/" and
            // the invoice number. MandatTabelle and MandatOid point at the payer's address, and
            // the signature date of 400 days ago equals the one AddAddress stored.
            AddEntry(*ls,
                     {payer.holder, betrag, "Rechnung " + nummer, "Abonnement", "Rechnungen",
                      rechnung, "/" + nummer, payer.iban, payer.bic, datum, payer.first ? "E" : "F",
                      payer.art, payer.mandat, Days(-400), "Adressen", payer.oid, "L"});
        }
    });
}

}  // namespace kmdta::demo
