// The pain.008 (direct debits) and pain.001 (credit transfers) message of a file.
#pragma once

#include <string>

#include "paylib/ChunkedOut.h"
#include "paylib/Model.h"

namespace paylib {

// Writes the XML document of file in its format to sink, in pieces; false when the sink
// refused one. Groups without records are left out (a payment-information block needs at
// least one transaction).
bool WritePain(const SepaFile& file, const TextSink& sink);

// The namespace name of a format, e.g. "pain.008.001.08".
const char* FormatName(PainFormat format);

}  // namespace paylib
