/*
 * Defines the module's two public entry points, each of which only calls NotBuilt with its
 * qualified name.
 */
#include "sepa/modSepaLists.h"

#include "common/NotBuilt.h"

namespace kmdta::modSepaLists {
std::string CreateSepaFiles(std::int32_t&) { NotBuilt("modSepaLists.CreateSepaFiles"); }
bool RecoverSepaEntries(std::int32_t&) { NotBuilt("modSepaLists.RecoverSepaEntries"); }
}  // namespace kmdta::modSepaLists
