/*
 * Turns file bytes into UTF-8, resolving Auto by testing whether the bytes are valid UTF-8.
 */
#include "hostimport/TextEncoding.h"

#include "host/Utf8.h"
#include "host/Windows1252.h"

namespace hostimport {

std::string DecodeText(std::string_view bytes, Encoding encoding) {
    if (encoding == Encoding::Auto)
        encoding = host::utf8::IsValid(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
    if (encoding == Encoding::Windows1252) return host::FromWindows1252(bytes);
    return std::string(bytes);
}

}  // namespace hostimport
