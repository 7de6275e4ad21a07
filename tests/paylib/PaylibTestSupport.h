// Shared helpers of the payment-library tests: schema validation and
// XPath queries with libxml2, and the fixed data of a valid file.
#pragma once

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "sevDTA30.h"
#include "support/ScratchFolder.h"

namespace paylib_test {

namespace fs = std::filesystem;

// Valid data of the initiator and of debtors.
inline constexpr const char* kOwnIban = "DE89370400440532013000";
inline constexpr const char* kOwnBic = "COBADEFFXXX";
inline constexpr const char* kCreditorId = "DE98ZZZ09999999999";
inline constexpr const char* kIbanDe = "DE02120300000000202051";
inline constexpr const char* kIbanAt = "AT611904300234573201";
inline constexpr const char* kIbanFr = "FR1420041010050500013M02606";
inline constexpr const char* kBicDe = "BYLADEM1001";

using kmdta::test::ScratchFolder;

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string SchemaDir() {
    if (const char* env = std::getenv("KMDTA_SCHEMA_DIR"); env && *env) return env;
    return KMDTA_SCHEMA_DIR;
}

// Empty when the file validates against the schema of format ("pain.008.001.08"), else
// the errors, or why the schema could not be used.
inline std::string SchemaErrors(const std::string& xmlFile, const std::string& format) {
    const std::string xsd = SchemaDir() + "/" + format + ".xsd";
    if (!fs::exists(xsd))
        return "schema " + format + ".xsd not found at " + xsd +
               " (looked in the environment variable KMDTA_SCHEMA_DIR, else the build "
               "setting KMDTA_SCHEMA_DIR)";
    // Parsed once per schema and freed when the test program ends.
    struct FreeSchema {
        void operator()(xmlSchemaPtr p) const { xmlSchemaFree(p); }
    };
    static std::map<std::string, std::unique_ptr<xmlSchema, FreeSchema>> schemas;
    auto& schema = schemas[xsd];
    if (!schema) {
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(xsd.c_str());
        schema.reset(xmlSchemaParse(pc));
        xmlSchemaFreeParserCtxt(pc);
        if (!schema) return "schema " + xsd + " cannot be parsed";
    }
    std::string errors;
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema.get());
    xmlSchemaSetValidStructuredErrors(
        vc,
        [](void* ctx, auto* e) {
            auto* out = static_cast<std::string*>(ctx);
            *out += "line " + std::to_string(e->line) + ": " + (e->message ? e->message : "");
        },
        &errors);
    const int rc = xmlSchemaValidateFile(vc, xmlFile.c_str(), 0);
    xmlSchemaFreeValidCtxt(vc);
    if (rc != 0 && errors.empty()) errors = "validation failed with " + std::to_string(rc);
    return errors;
}

// XPath over a pain document; the prefix "p" names the document's namespace.
class PainDoc {
public:
    explicit PainDoc(const std::string& file) {
        doc_ = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
        if (!doc_) return;
        ctx_ = xmlXPathNewContext(doc_);
        xmlNodePtr root = xmlDocGetRootElement(doc_);
        if (root && root->ns) xmlXPathRegisterNs(ctx_, BAD_CAST "p", root->ns->href);
    }
    ~PainDoc() {
        if (ctx_) xmlXPathFreeContext(ctx_);
        if (doc_) xmlFreeDoc(doc_);
    }
    bool ok() const { return doc_ != nullptr; }
    std::string Str(const std::string& expr) const {
        xmlXPathObjectPtr o =
            xmlXPathEvalExpression(BAD_CAST("string(" + expr + ")").c_str(), ctx_);
        std::string s = o && o->stringval ? reinterpret_cast<const char*>(o->stringval) : "";
        xmlXPathFreeObject(o);
        return s;
    }
    int Count(const std::string& expr) const {
        xmlXPathObjectPtr o = xmlXPathEvalExpression(BAD_CAST("count(" + expr + ")").c_str(), ctx_);
        const int n = o ? static_cast<int>(o->floatval) : -1;
        xmlXPathFreeObject(o);
        return n;
    }

private:
    xmlDocPtr doc_ = nullptr;
    xmlXPathContextPtr ctx_ = nullptr;
};

// The library started for one test and closed afterwards.
class Session {
public:
    explicit Session(const std::string& init = "") { value_ = sevDTA_Init(init.c_str()); }
    ~Session() {
        if (value_ > 0) sevDTA_Close(value_);
    }
    int32_t value() const { return value_; }

private:
    int32_t value_;
};

// Opens a group with valid initiator data.
inline int32_t OpenGroup(int32_t handle, const char* type, const char* date, int32_t sequence,
                         const char* bic = kOwnBic) {
    const bool debits = type[0] == 'L';
    return sevSEPA_FileInit(handle, type, "Verein Sonnenschein e.V.", "Verein Sonnenschein",
                            kOwnIban, bic, "", date, 0, debits ? sequence : 0,
                            debits ? kCreditorId : "");
}

// Adds a valid direct debit (or, with empty mandate data, a credit transfer).
inline int32_t AddDebit(int32_t handle, const char* amount, const char* name = "Max Mustermann",
                        const char* iban = kIbanDe, const char* bic = kBicDe,
                        const char* purpose = "Beitrag 2026", const char* mandate = "M-0001",
                        const char* mandateDate = "01.02.2020") {
    return sevSEPA_FileAddRec(handle, "", amount, name, iban, bic, purpose, mandate, mandateDate);
}

inline int32_t AddTransfer(int32_t handle, const char* amount, const char* name = "Erika Muster",
                           const char* iban = kIbanDe, const char* bic = kBicDe,
                           const char* purpose = "Rechnung 4711") {
    return sevSEPA_FileAddRec(handle, "", amount, name, iban, bic, purpose, "", "");
}

}  // namespace paylib_test
