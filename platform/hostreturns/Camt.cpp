/*
 * Reads camt.053 and camt.054 XML files with libxml2 and extracts one ReturnLine for each
 * transaction that carries return information. ReadCamt parses the file and identifies its kind
 * from the root element's namespace through kKinds. It then walks the message, its reports, their
 * entries and the transaction details. ReadLine collects references, reason, debtor, charges,
 * amounts and dates through small helpers that treat a missing node as null, so absent elements
 * give empty text or no value rather than errors. ParseIsoAmount turns decimal text into currency
 * scaled by 10,000.
 */
#include "hostreturns/Camt.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

#include "host/AutomationError.h"

namespace hostreturns {
namespace {

using host::AutomationError;

// The documents read, by namespace: what they are called and the element that holds their
// reports ("Ntfctn" in a notification, "Stmt" in a statement).
struct Kind {
    const char* name;
    const char* message;
    const char* report;
};
constexpr Kind kKinds[] = {
    {"camt.054.001.02", "BkToCstmrDbtCdtNtfctn", "Ntfctn"},
    {"camt.054.001.08", "BkToCstmrDbtCdtNtfctn", "Ntfctn"},
    {"camt.053.001.02", "BkToCstmrStmt", "Stmt"},
    {"camt.053.001.08", "BkToCstmrStmt", "Stmt"},
};
constexpr const char* kNamespacePrefix = "urn:iso:std:iso:20022:tech:xsd:";

// Every refusal carries the file path and uses the same error kind and source, so callers can
// report all of them alike.
[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw AutomationError(host::err::InvalidArgument, "returns", "Die Datei '" + path + "' " + why);
}

bool Is(const xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Returns the first direct element child with that name; only local names are compared, not
// namespaces.
const xmlNode* Child(const xmlNode* n, const char* name) {
    if (!n) return nullptr;
    for (const xmlNode* c = n->children; c; c = c->next)
        if (Is(c, name)) return c;
    return nullptr;
}

// The child reached by a path of names, or null.
const xmlNode* Path(const xmlNode* n, std::initializer_list<const char*> names) {
    // A missing step makes Child return null for every later step, so a broken path yields null.
    for (const char* name : names) n = Child(n, name);
    return n;
}

template <typename F>
void EachChild(const xmlNode* n, const char* name, F f) {
    if (!n) return;
    for (const xmlNode* c = n->children; c; c = c->next)
        if (Is(c, name)) f(c);
}

// xmlNodeGetContent joins all text below the node; the copy is freed here and the outer whitespace
// trimmed.
std::string Text(const xmlNode* n) {
    if (!n) return {};
    xmlChar* content = xmlNodeGetContent(n);
    std::string out = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    const auto b = out.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return out.substr(b, out.find_last_not_of(" \t\r\n") - b + 1);
}

std::optional<host::Currency> Amount(const xmlNode* n) {
    return n ? ParseIsoAmount(Text(n)) : std::nullopt;
}

// A date or a date and time: its day.
std::optional<host::Date> DateOf(const xmlNode* n) {
    if (!n) return std::nullopt;
    const xmlNode* d = Child(n, "Dt");
    if (!d) d = Child(n, "DtTm");
    // Without a Dt or DtTm child, the node's own text is used; the first ten characters are the
    // day part of an ISO date or date and time.
    const std::string text = Text(d ? d : n).substr(0, 10);
    host::Date out;
    if (text.size() != 10 || !host::ParseDate(text, out)) return std::nullopt;
    return out;
}

// The charges of one transaction: their total where the bank gives it, else the sum of the
// single charges (001.02: an amount per Chrgs, 001.08: per record).
host::Currency Charges(const xmlNode* tx) {
    host::Currency sum{0};
    EachChild(tx, "Chrgs", [&](const xmlNode* c) {
        // A total replaces the single amounts of that Chrgs, so nothing is counted twice.
        if (auto total = Amount(Child(c, "TtlChrgsAndTaxAmt"))) {
            sum.scaled += total->scaled;
            return;
        }
        if (auto a = Amount(Child(c, "Amt"))) sum.scaled += a->scaled;
        EachChild(c, "Rcrd", [&](const xmlNode* r) {
            if (auto a = Amount(Child(r, "Amt"))) sum.scaled += a->scaled;
        });
    });
    return sum;
}

ReturnLine ReadLine(const xmlNode* ntry, const xmlNode* tx, int entry, int transactions) {
    ReturnLine line;
    line.entry = entry;
    const xmlNode* refs = Child(tx, "Refs");
    line.endToEndId = Text(Child(refs, "EndToEndId"));
    line.mandateId = Text(Child(refs, "MndtId"));
    line.bankReference = Text(Child(refs, "AcctSvcrRef"));
    // Falls back to the booking's reference when the transaction has none.
    if (line.bankReference.empty()) line.bankReference = Text(Child(ntry, "AcctSvcrRef"));
    const xmlNode* rtr = Child(tx, "RtrInf");
    line.reasonCode = Text(Path(rtr, {"Rsn", "Cd"}));
    // An ISO code takes precedence over the bank's proprietary one.
    if (line.reasonCode.empty()) line.reasonCode = Text(Path(rtr, {"Rsn", "Prtry"}));
    EachChild(rtr, "AddtlInf", [&](const xmlNode* a) {
        line.additionalInfo += (line.additionalInfo.empty() ? "" : " ") + Text(a);
    });
    const xmlNode* debtor = Path(tx, {"RltdPties", "Dbtr"});
    // The name is read below Pty when that element exists, else directly below Dbtr.
    line.debtor = Text(Child(Child(debtor, "Pty") ? Child(debtor, "Pty") : debtor, "Nm"));
    line.charges = Charges(tx);
    // The debit's own amount: as instructed, else as the transaction's; a booking of one
    // transaction without either is the debit and its charges.
    std::optional<host::Currency> amount = Amount(Path(tx, {"AmtDtls", "InstdAmt", "Amt"}));
    if (!amount) amount = Amount(Child(tx, "Amt"));
    if (!amount) amount = Amount(Path(tx, {"AmtDtls", "TxAmt", "Amt"}));
    // Only with a single transaction can the booked total be attributed to it; for example, 62.50
    // booked with 2.50 charges gives 60.00.
    if (!amount && transactions == 1)
        if (auto booked = Amount(Child(ntry, "Amt")))
            amount = host::Currency{booked->scaled - line.charges.scaled};
    // A debit with no amount anywhere is reported as zero.
    line.amount = amount.value_or(host::Currency{0});
    line.dueDate = DateOf(Path(tx, {"RltdDts", "IntrBkSttlmDt"}));
    line.bookedOn = DateOf(Child(ntry, "BookgDt"));
    // Falls back to the value date when no booking date is given.
    if (!line.bookedOn) line.bookedOn = DateOf(Child(ntry, "ValDt"));
    return line;
}

// Deleter for unique_ptr, so the document is freed on every return and on each Refuse throw.
struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

}  // namespace

std::optional<host::Currency> ParseIsoAmount(std::string_view text) {
    std::int64_t scaled = 0;
    int decimals = -1;
    bool digits = false;
    for (char c : text) {
        // Only the first point starts the decimals; a second one is refused as a non-digit.
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        // Signs, spaces or commas make the whole text invalid.
        if (c < '0' || c > '9') return std::nullopt;
        // More than four decimals are refused rather than rounded.
        if (decimals >= 4 || scaled > 900'000'000'000'000) return std::nullopt;
        scaled = scaled * 10 + (c - '0');
        digits = true;
        if (decimals >= 0) ++decimals;
    }
    // Empty text, a lone point or a trailing point as in "5." give no amount, while ".5" is
    // accepted.
    if (!digits || decimals == 0) return std::nullopt;
    // Pads to four decimals: "60.00" becomes 600000 and "1200.5" becomes 12005000.
    for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d) scaled *= 10;
    return host::Currency{scaled};
}

CamtFile ReadCamt(const std::string& path) {
    // No network, no entities expanded, no document type loaded: the file comes from
    // outside.
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadFile(path.c_str(), nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    // Builds the reason from libxml's last error, drops its trailing newline and names its line.
    if (!doc) {
        const xmlError* err = xmlGetLastError();
        std::string why = err && err->message ? err->message : "";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        Refuse(path,
               "ist beschädigt oder kein XML" +
                   (why.empty() ? std::string(".")
                                : " (Zeile " + std::to_string(err->line) + ": " + why + ")."));
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    const std::string ns =
        root && root->ns && root->ns->href ? reinterpret_cast<const char*>(root->ns->href) : "";
    const Kind* kind = nullptr;
    for (const auto& k : kKinds)
        if (Is(root, "Document") && ns == std::string(kNamespacePrefix) + k.name) kind = &k;
    if (!kind)
        Refuse(path,
               "ist keine Bankbenachrichtigung (camt.054) und kein Kontoauszug (camt.053) der "
               "Versionen 001.02 oder 001.08" +
                   (ns.empty() ? std::string(".") : " (Format " + ns + ")."));
    CamtFile out;
    out.kind = kind->name;
    const xmlNode* message = Child(root, kind->message);
    if (!message) Refuse(path, "ist unvollständig: " + std::string(kind->message) + " fehlt.");
    EachChild(message, kind->report, [&](const xmlNode* report) {
        EachChild(report, "Ntry", [&](const xmlNode* ntry) {
            // Counts every booking across all reports, with or without returns, and numbers them
            // from 1 in file order.
            const int entry = static_cast<int>(++out.entries);
            std::vector<const xmlNode*> txs;
            // All transaction details are gathered first because ReadLine needs their count for
            // the single-transaction fallback.
            EachChild(ntry, "NtryDtls", [&](const xmlNode* details) {
                EachChild(details, "TxDtls", [&](const xmlNode* tx) { txs.push_back(tx); });
            });
            // Transactions without RtrInf produce no line, but they still count toward the
            // booking's transaction total.
            for (const xmlNode* tx : txs)
                if (Child(tx, "RtrInf"))
                    out.returns.push_back(ReadLine(ntry, tx, entry, static_cast<int>(txs.size())));
        });
    });
    return out;
}

}  // namespace hostreturns
