#include "paylib/PainWriter.h"

#include <string_view>

#include "paylib/Charset.h"
#include "paylib/Checks.h"

namespace paylib {
namespace {

// What differs between the four formats.
struct Layout {
    const char* name;
    bool debits;
    const char* bicTag;  // "BIC" in the older versions, "BICFI" in the current ones
    bool dateChoice;     // execution date wrapped in <Dt> (pain.001.001.09)
};

constexpr Layout kLayouts[] = {
    {"pain.008.001.02", true, "BIC", false},
    {"pain.008.001.08", true, "BICFI", false},
    {"pain.001.001.03", false, "BIC", false},
    {"pain.001.001.09", false, "BICFI", true},
};

const Layout& LayoutOf(PainFormat f) { return kLayouts[static_cast<int>(f)]; }

// One element a line, without indentation: the files run to tens of megabytes, and every
// byte has to reach the disk before the file is renamed to its name. Appends to a text that
// is handed on in pieces (the document) or put aside whole (a transaction).
class Xml {
public:
    explicit Xml(std::string& out, ChunkedOut* chunks = nullptr) : chunks_(chunks), out_(out) {}
    void Open(std::string_view tag, std::string_view attributes = {}) {
        out_ += '<';
        out_ += tag;
        if (!attributes.empty()) {
            out_ += ' ';
            out_ += attributes;
        }
        out_ += ">\n";
    }
    void Close(std::string_view tag) {
        out_ += "</";
        out_ += tag;
        out_ += ">\n";
        if (chunks_) chunks_->Spill();
    }
    void Raw(std::string_view text) {
        out_ += text;
        if (chunks_) chunks_->Spill();
    }
    void Leaf(std::string_view tag, std::string_view text) {
        out_ += '<';
        out_ += tag;
        out_ += '>';
        AppendEscaped(out_, text);
        out_ += "</";
        out_ += tag;
        out_ += ">\n";
    }
    void Amount(std::string_view tag, std::int64_t cents) {
        out_ += '<';
        out_ += tag;
        out_ += " Ccy=\"EUR\">";
        out_ += CentsAsDecimal(cents);
        out_ += "</";
        out_ += tag;
        out_ += ">\n";
    }

private:
    ChunkedOut* chunks_;
    std::string& out_;
};

// A financial institution by BIC. Without a BIC a mandatory agent says "NOTPROVIDED", an
// optional one (the payee's bank of a transfer) is left out.
void Agent(Xml& x, const Layout& l, std::string_view tag, const std::string& bic, bool mandatory) {
    if (bic.empty() && !mandatory) return;
    x.Open(tag);
    x.Open("FinInstnId");
    if (bic.empty()) {
        x.Open("Othr");
        x.Leaf("Id", "NOTPROVIDED");
        x.Close("Othr");
    } else {
        x.Leaf(l.bicTag, bic);
    }
    x.Close("FinInstnId");
    x.Close(tag);
}

void Account(Xml& x, std::string_view tag, const std::string& iban) {
    x.Open(tag);
    x.Open("Id");
    x.Leaf("IBAN", iban);
    x.Close("Id");
    x.Close(tag);
}

// A creditor identifier: the identification of a person under the scheme "SEPA".
void CreditorSchemeId(Xml& x, std::string_view tag, const std::string& creditorId) {
    x.Open(tag);
    x.Open("Id");
    x.Open("PrvtId");
    x.Open("Othr");
    x.Leaf("Id", creditorId);
    x.Open("SchmeNm");
    x.Leaf("Prtry", "SEPA");
    x.Close("SchmeNm");
    x.Close("Othr");
    x.Close("PrvtId");
    x.Close("Id");
    x.Close(tag);
}

// The amendment of a mandate, the same in every format: what was changed, as it was before.
void WriteAmendment(Xml& x, const Amendment& a) {
    x.Leaf("AmdmntInd", "true");
    x.Open("AmdmntInfDtls");
    if (!a.mandateId.empty()) x.Leaf("OrgnlMndtId", a.mandateId);
    if (!a.creditorId.empty()) CreditorSchemeId(x, "OrgnlCdtrSchmeId", a.creditorId);
    if (!a.iban.empty()) Account(x, "OrgnlDbtrAcct", a.iban);
    if (a.otherBank) {
        x.Open("OrgnlDbtrAgt");
        x.Open("FinInstnId");
        x.Open("Othr");
        x.Leaf("Id", "SMNDA");
        x.Close("Othr");
        x.Close("FinInstnId");
        x.Close("OrgnlDbtrAgt");
    }
    x.Close("AmdmntInfDtls");
}

// Structured in every format (the older ones know the same elements): town and country
// are always there, street and post code when known.
void Address(Xml& x, const PostalAddress& a) {
    x.Open("PstlAdr");
    if (!a.street.empty()) x.Leaf("StrtNm", a.street);
    if (!a.postCode.empty()) x.Leaf("PstCd", a.postCode);
    x.Leaf("TwnNm", a.town);
    x.Leaf("Ctry", a.country);
    x.Close("PstlAdr");
}

void Party(Xml& x, std::string_view tag, const std::string& name, const PostalAddress* address) {
    x.Open(tag);
    x.Leaf("Nm", name);
    if (address) Address(x, *address);
    x.Close(tag);
}

void Remittance(Xml& x, const std::string& purpose) {
    if (purpose.empty()) return;
    x.Open("RmtInf");
    x.Leaf("Ustrd", purpose);
    x.Close("RmtInf");
}

void Debit(Xml& x, const Layout& l, const Record& r) {
    x.Open("DrctDbtTxInf");
    x.Open("PmtId");
    x.Leaf("EndToEndId", r.endToEndId);
    x.Close("PmtId");
    x.Amount("InstdAmt", r.cents);
    x.Open("DrctDbtTx");
    x.Open("MndtRltdInf");
    x.Leaf("MndtId", r.mandateId);
    x.Leaf("DtOfSgntr", r.mandateDate);
    if (r.amendment) WriteAmendment(x, *r.amendment);
    x.Close("MndtRltdInf");
    x.Close("DrctDbtTx");
    Agent(x, l, "DbtrAgt", r.bic, true);
    Party(x, "Dbtr", r.name, r.address.get());
    Account(x, "DbtrAcct", r.iban);
    Remittance(x, r.purpose);
    x.Close("DrctDbtTxInf");
}

void Transfer(Xml& x, const Layout& l, const Record& r) {
    x.Open("CdtTrfTxInf");
    x.Open("PmtId");
    x.Leaf("EndToEndId", r.endToEndId);
    x.Close("PmtId");
    x.Open("Amt");
    x.Amount("InstdAmt", r.cents);
    x.Close("Amt");
    Agent(x, l, "CdtrAgt", r.bic, false);
    Party(x, "Cdtr", r.name, r.address.get());
    Account(x, "CdtrAcct", r.iban);
    Remittance(x, r.purpose);
    x.Close("CdtTrfTxInf");
}

// The payment-information block of a group: its head, then its transactions as they were
// put aside, handed on by body.
bool PaymentInformation(Xml& x, const Layout& l, const Group& g, const GroupBody& body,
                        const TextSink& sink) {
    x.Open("PmtInf");
    x.Leaf("PmtInfId", g.pmtInfId);
    x.Leaf("PmtMtd", l.debits ? "DD" : "TRF");
    x.Leaf("NbOfTxs", std::to_string(g.count));
    x.Leaf("CtrlSum", CentsAsDecimal(g.cents));
    x.Open("PmtTpInf");
    x.Open("SvcLvl");
    x.Leaf("Cd", "SEPA");
    x.Close("SvcLvl");
    if (l.debits) {
        x.Open("LclInstrm");
        x.Leaf("Cd", g.localInstrument);
        x.Close("LclInstrm");
        x.Leaf("SeqTp", g.sequenceType);
    }
    x.Close("PmtTpInf");
    if (l.debits) {
        x.Leaf("ReqdColltnDt", g.executionDate);
        Party(x, "Cdtr", g.holder, nullptr);
        Account(x, "CdtrAcct", g.iban);
        Agent(x, l, "CdtrAgt", g.bic, true);
        x.Leaf("ChrgBr", "SLEV");
        CreditorSchemeId(x, "CdtrSchmeId", g.creditorId);
    } else {
        if (l.dateChoice) {
            x.Open("ReqdExctnDt");
            x.Leaf("Dt", g.executionDate);
            x.Close("ReqdExctnDt");
        } else {
            x.Leaf("ReqdExctnDt", g.executionDate);
        }
        Party(x, "Dbtr", g.holder, nullptr);
        Account(x, "DbtrAcct", g.iban);
        Agent(x, l, "DbtrAgt", g.bic, true);
        x.Leaf("ChrgBr", "SLEV");
    }
    const bool copied = body(g, sink);
    x.Close("PmtInf");
    return copied;
}

}  // namespace

const char* FormatName(PainFormat format) { return LayoutOf(format).name; }

void AppendTransaction(std::string& out, PainFormat format, const Record& record) {
    const Layout& l = LayoutOf(format);
    Xml x(out);
    if (l.debits)
        Debit(x, l, record);
    else
        Transfer(x, l, record);
}

bool WritePain(const SepaFile& file, const GroupBody& body, const TextSink& sink) {
    const Layout& l = LayoutOf(file.format);
    ChunkedOut chunks(sink);
    Xml x(chunks.Buffer(), &chunks);
    // The transactions join the document's text, which is handed on in pieces as before.
    const TextSink append = [&](std::string_view piece) {
        x.Raw(piece);
        return true;
    };
    x.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const std::string attributes = std::string("xmlns=\"urn:iso:std:iso:20022:tech:xsd:") + l.name +
                                   "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    x.Open("Document", attributes);
    const char* root = l.debits ? "CstmrDrctDbtInitn" : "CstmrCdtTrfInitn";
    x.Open(root);
    x.Open("GrpHdr");
    x.Leaf("MsgId", file.msgId);
    x.Leaf("CreDtTm", file.creationTime);
    x.Leaf("NbOfTxs", std::to_string(file.Count()));
    x.Leaf("CtrlSum", CentsAsDecimal(file.Cents()));
    x.Open("InitgPty");
    x.Leaf("Nm", file.groups.empty() ? std::string() : file.groups.front().initiatorName);
    x.Close("InitgPty");
    x.Close("GrpHdr");
    bool complete = true;
    for (const auto& g : file.groups)
        if (g.count > 0 && complete) complete = PaymentInformation(x, l, g, body, append);
    x.Close(root);
    x.Close("Document");
    return chunks.Finish() && complete;
}

}  // namespace paylib
