// The payment library's record checks and file writer, through its C interface. The input
// is one file: the initialisation string, the group data and any number of records (fields
// one a line, see seed files). Whatever the library accepts, a file it finishes with at
// least one record must be well-formed XML that validates against the ISO 20022 schema of
// its format.
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "FuzzSupport.h"
#include "sevDTA30.h"

using namespace kmdta;

namespace {

constexpr const char* kFormats[] = {"pain.008.001.02", "pain.008.001.08", "pain.001.001.03",
                                    "pain.001.001.09"};

void Quiet(void*, const char*, ...) {}

struct FreeSchema {
    void operator()(xmlSchemaPtr schema) const { xmlSchemaFree(schema); }
};
using Schema = std::unique_ptr<xmlSchema, FreeSchema>;

std::map<std::string, Schema> LoadSchemas() {
    std::map<std::string, Schema> schemas;
    const char* env = std::getenv("KMDTA_SCHEMA_DIR");
    const std::string dir = env && *env ? env : KMDTA_SCHEMA_DIR;
    for (const char* format : kFormats) {
        const std::string xsd = dir + "/" + format + ".xsd";
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(xsd.c_str());
        xmlSchemaPtr schema = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        if (!schema) fuzz::Violated("schema " + xsd + " cannot be read");
        schemas["urn:iso:std:iso:20022:tech:xsd:" + std::string(format)] = Schema(schema);
    }
    return schemas;
}

const std::map<std::string, Schema>& Schemas() {
    static const auto schemas = LoadSchemas();
    return schemas;
}

void Validate(const std::string& file) {
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
    if (!doc) fuzz::Violated("finished file is no well-formed XML");
    xmlNodePtr root = xmlDocGetRootElement(doc);
    const std::string ns = root && root->ns ? reinterpret_cast<const char*>(root->ns->href) : "";
    const auto it = Schemas().find(ns);
    if (it == Schemas().end()) fuzz::Violated("finished file in no known format: " + ns);
    std::string errors;
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(it->second.get());
    xmlSchemaSetValidStructuredErrors(
        vc,
        [](void* ctx, xmlErrorPtr e) {
            *static_cast<std::string*>(ctx) +=
                "line " + std::to_string(e->line) + ": " + (e->message ? e->message : "") + "\n";
        },
        &errors);
    const int rc = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    if (rc != 0) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        fuzz::Violated("finished file does not validate:\n" + errors + text.substr(0, 4000));
    }
}

std::int32_t Number(const std::string& text) {
    std::int32_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xmlSetGenericErrorFunc(nullptr, Quiet);
    Schemas();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return -1;
    const auto f = fuzz::Fields(fuzz::AsText(data, size));
    const auto at = [&](std::size_t i) { return fuzz::FieldAt(f, i).c_str(); };
    const std::string file = (fuzz::ScratchDir() / "f.xml").string();
    const std::string note = (fuzz::ScratchDir() / "f.htm").string();

    const std::int32_t init = sevDTA_Init(at(0));
    if (init == SEV_NOT_INITIALISED) return 0;
    const std::int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
    if (h < 1) fuzz::Violated("no file handle");
    // KMDTA_FUZZ_VERBOSE shows the result of each call, for writing seeds.
    static const bool verbose = std::getenv("KMDTA_FUZZ_VERBOSE") != nullptr;
    const std::int32_t group = sevSEPA_FileInit(h, at(1), at(2), at(3), at(4), at(5), at(6), at(7),
                                                0, Number(at(8)), at(9));
    if (verbose) std::fprintf(stderr, "FileInit: %d\n", group);
    int accepted = 0;
    constexpr std::size_t kGroupFields = 10, kRecordFields = 11;
    for (std::size_t r = kGroupFields; r < f.size(); r += kRecordFields) {
        const char* properties[] = {"PostalAdrCountry", "PostalAdrLine1", "PostalAdrLine2"};
        for (std::size_t p = 0; p < 3; ++p)
            if (*at(r + p)) sevSEPA_SetProperty(properties[p], at(r + p));
        const std::int32_t rc = sevSEPA_FileAddRec(h, at(r + 3), at(r + 4), at(r + 5), at(r + 6),
                                                   at(r + 7), at(r + 8), at(r + 9), at(r + 10));
        if (verbose) std::fprintf(stderr, "FileAddRec: %d\n", rc);
        accepted += rc == SEV_OK;
    }
    const bool ended = sevSEPA_FileEnd(h) == SEV_OK;
    sevSEPA_CloseFile(h);
    if (ended) {
        // A file whose every record was refused is written without payment information
        // (the run lists it as empty); the schema wants at least one, so it is not checked.
        if (accepted > 0) Validate(file);
        if (sevSEPA_ExportHTML(note.c_str()) != SEV_OK) fuzz::Violated("no note for the file");
    }
    sevDTA_Close(init);
    std::remove(file.c_str());
    std::remove(note.c_str());
    return 0;
}
