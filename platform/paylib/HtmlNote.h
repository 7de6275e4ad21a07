// The accompanying note of an exchange file: a printable HTML page (UTF-8) for the bank
// clerk and the user.
#pragma once

#include <string>

#include "paylib/Model.h"

namespace paylib {

std::string WriteHtmlNote(const SepaFile& file);

}  // namespace paylib
