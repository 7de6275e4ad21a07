/*
 * Returns the operating system's host name, or a non-empty KMDTA_COMPUTER value in test-hook
 * builds, falling back to "localhost".
 */
#include "common/Computer.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>

namespace kmdta {

std::string ThisComputer() {
#ifdef KMDTA_TEST_HOOKS
    if (const char* name = std::getenv(kComputerVariable); name && *name) return name;
#endif
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the zeroed buffer keeps its last byte a terminator even if the
    // name is truncated.
    if (::gethostname(name, sizeof name - 1) != 0 || !*name) return "localhost";
    return name;
}

}  // namespace kmdta
