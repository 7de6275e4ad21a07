// The host expression language: lexer, parser and evaluator. Any text either compiles or
// fails with a host error; a compiled expression either yields a value that can be shown
// as text or fails with a host error. Nothing else may escape, and nothing may trip a
// sanitizer.
#include "FuzzSupport.h"
#include "HostDbFixture.h"
#include "host/AutomationError.h"

using namespace kmdta;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return -1;  // long inputs only slow the search down
    auto& parser = fuzz::FuzzHost().GetDatabase().GetParser();
    host::RequestPtr request;
    try {
        request = parser.CreateRequest(fuzz::AsText(data, size));
    } catch (const host::AutomationError&) {
        return 0;
    }
    try {
        const host::Variant value = request->Evaluate();
        (void)value.ToText();
        if (value.type() == host::Variant::Type::Date) (void)value.ToDate().Split();
    } catch (const host::AutomationError&) {
    }
    return 0;
}
