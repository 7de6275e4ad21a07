// The pain.008 (direct debits) and pain.001 (credit transfers) message of a file.
#pragma once

#include <string>

#include "paylib/Model.h"

namespace paylib {

// The XML document of file in its format. Groups without records are left out (a
// payment-information block needs at least one transaction).
std::string WritePain(const SepaFile& file);

// The namespace name of a format, e.g. "pain.008.001.08".
const char* FormatName(PainFormat format);

}  // namespace paylib
