// Whether a library file holds every byte its ELF headers point to. The loader maps the
// file and reads it through that mapping: a part cut off (a copy broken off halfway, a full
// disk) would end the program with SIGBUS instead of a load error.
#pragma once

#include <string>

namespace kmdta::modDTA30 {

// False for an ELF file of this machine's byte order whose program headers, segments or
// section headers reach past its end. Any other file is left to the loader to judge.
bool ImageIsWhole(const std::string& path);

}  // namespace kmdta::modDTA30
