// camt.054 and camt.053 files for the tests, of both versions, written the way a bank
// writes them: one booking per return, with its reason, charges and the returned debit's
// references. Each file is checked against its schema before a test reads it.
#pragma once

#include <libxml/xmlschemas.h>

#include <fstream>
#include <string>
#include <vector>

namespace hostreturns::test {

// One returned debit as the bank books it. An empty endToEndId, charges or due leaves its element
// out of the file, and mandateId fills both the mandate reference and the bank's own reference, as
// "REF-" followed by the id.
struct CamtReturn {
    std::string endToEndId;  // empty: none given
    std::string mandateId;
    std::string amount;   // "60.00"
    std::string reason;   // "AM04"
    std::string charges;  // "" none
    std::string due = "2024-03-12";
    std::string debtor = "Max Mustermann";
};

enum class CamtKind { Notification, Statement };

// Builds the document by joining strings in schema order. Version "08" nests the status code,
// repeats the amount and direction on the transaction, wraps charges in a record and the debtor in
// a party; any other version uses the flatter forms.
inline std::string Camt(CamtKind kind, const std::string& version,
                        const std::vector<CamtReturn>& returns, bool withPlainCredit = false) {
    const bool v08 = version == "08";
    const bool stmt = kind == CamtKind::Statement;
    // For example, a Statement of version "08" gets the namespace
    // urn:iso:std:iso:20022:tech:xsd:camt.053.001.08.
    const std::string ns = std::string("urn:iso:std:iso:20022:tech:xsd:camt.") +
                           (stmt ? "053" : "054") + ".001." + version;
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"" + ns + "\">";
    x += stmt ? "<BkToCstmrStmt>" : "<BkToCstmrDbtCdtNtfctn>";
    x += "<GrpHdr><MsgId>MSG-1</MsgId><CreDtTm>2024-03-14T08:00:00</CreDtTm></GrpHdr>";
    x += stmt ? "<Stmt>" : "<Ntfctn>";
    x += "<Id>RPT-1</Id><CreDtTm>2024-03-14T08:00:00</CreDtTm>"
         "<Acct><Id><IBAN>DE07250501800000123456</IBAN></Id></Acct>";
    // Only a statement carries a balance: a fixed closing balance of 1000.00 in credit.
    if (stmt)
        x += "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp>"
             "<Amt Ccy=\"EUR\">1000.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
             "<Dt><Dt>2024-03-14</Dt></Dt></Bal>";
    const auto amt = [](const std::string& a) { return "<Amt Ccy=\"EUR\">" + a + "</Amt>"; };
    const std::string status = v08 ? "<Sts><Cd>BOOK</Cd></Sts>" : "<Sts>BOOK</Sts>";
    const std::string bookedOn =
        "<BookgDt><Dt>2024-03-14</Dt></BookgDt>"
        "<ValDt><Dt>2024-03-14</Dt></ValDt>";
    // An ordinary credit booking without a reversal indicator, placed before the returns, so that
    // a reader has something to pass over.
    if (withPlainCredit)
        x += "<Ntry>" + amt("500.00") + "<CdtDbtInd>CRDT</CdtDbtInd>" + status + bookedOn +
             "<BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RDDT</Cd><SubFmlyCd>ESDD</SubFmlyCd></Fmly>"
             "</Domn></BkTxCd></Ntry>";
    for (const auto& r : returns) {
        // Each return is booked as a reversed debit with sub-family UPDD, in the order given.
        x += "<Ntry>" + amt(r.amount) + "<CdtDbtInd>DBIT</CdtDbtInd><RvslInd>true</RvslInd>" +
             status + bookedOn +
             "<BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RDDT</Cd><SubFmlyCd>UPDD</SubFmlyCd></Fmly>"
             "</Domn></BkTxCd><NtryDtls><TxDtls><Refs><AcctSvcrRef>REF-" +
             r.mandateId + "</AcctSvcrRef>";
        if (!r.endToEndId.empty()) x += "<EndToEndId>" + r.endToEndId + "</EndToEndId>";
        x += "<MndtId>" + r.mandateId + "</MndtId></Refs>";
        // Only version 08 repeats the amount and direction at transaction level.
        if (v08) x += amt(r.amount) + "<CdtDbtInd>DBIT</CdtDbtInd>";
        x += "<AmtDtls><InstdAmt>" + amt(r.amount) + "</InstdAmt></AmtDtls>";
        if (!r.charges.empty())
            x += v08 ? "<Chrgs><Rcrd>" + amt(r.charges) + "</Rcrd></Chrgs>"
                     : "<Chrgs>" + amt(r.charges) + "</Chrgs>";
        x += v08 ? "<RltdPties><Dbtr><Pty><Nm>" + r.debtor + "</Nm></Pty></Dbtr></RltdPties>"
                 : "<RltdPties><Dbtr><Nm>" + r.debtor + "</Nm></Dbtr></RltdPties>";
        if (!r.due.empty()) x += "<RltdDts><IntrBkSttlmDt>" + r.due + "</IntrBkSttlmDt></RltdDts>";
        x += "<RtrInf><Rsn><Cd>" + r.reason + "</Cd></Rsn></RtrInf></TxDtls></NtryDtls></Ntry>";
    }
    x += stmt ? "</Stmt></BkToCstmrStmt>" : "</Ntfctn></BkToCstmrDbtCdtNtfctn>";
    return x + "</Document>\n";
}

// The schema's complaints about a document; empty when it is valid.
inline std::string SchemaErrors(const std::string& xml, const std::string& schemaFile) {
    // Messages are appended without a separator, so several complaints run together in one string.
    std::string errors;
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(schemaFile.c_str());
    xmlSchemaPtr schema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!schema) return "schema " + schemaFile + " not readable";
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(
        vc,
        [](void* out, xmlErrorPtr e) {
            *static_cast<std::string*>(out) += e->message ? e->message : "?";
        },
        &errors);
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "camt.xml", nullptr,
                                  XML_PARSE_NONET);
    // A document that cannot be parsed reports only "not well-formed". "invalid" stands in when
    // validation fails without a message, so a failure never returns an empty string.
    if (!doc)
        errors = "not well-formed";
    else if (xmlSchemaValidateDoc(vc, doc) != 0 && errors.empty())
        errors = "invalid";
    // The document, then the validation context, then the schema are freed.
    xmlFreeDoc(doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlSchemaFree(schema);
    return errors;
}

// The path is the build's KMDTA_SCHEMA_DIR joined with the same name as the namespace. For
// example, Notification with "08" gives <dir>/camt.054.001.08.xsd.
inline std::string SchemaFile(CamtKind kind, const std::string& version) {
    return std::string(KMDTA_SCHEMA_DIR) + "/camt." +
           (kind == CamtKind::Statement ? "053" : "054") + ".001." + version + ".xsd";
}

inline void WriteText(const std::string& path, const std::string& text) {
    // Binary mode writes the text byte for byte, with no newline translation, and replaces any
    // file already at the path.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace hostreturns::test
