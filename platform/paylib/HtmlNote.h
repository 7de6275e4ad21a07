// The accompanying note of an exchange file: a printable HTML page (UTF-8) for the bank
// clerk and the user.
#pragma once

#include <string>

#include "paylib/ChunkedOut.h"
#include "paylib/Model.h"

namespace paylib {

// Writes the note of file to sink, in pieces; false when the sink refused one.
bool WriteHtmlNote(const SepaFile& file, const TextSink& sink);

}  // namespace paylib
