// The name of the computer the program runs on, as it goes into the journal of a unit of
// work: several computers may share one database on a server, and the files of a unit lie
// in the folders of the computer that wrote them.
//
// KMDTA_COMPUTER=NAME gives the program another name, so that tests can play several
// computers on one machine. A test-only hook: only a build with KMDTA_TEST_HOOKS (the test
// build, cmake/TestHooks.cmake) reads the variable; the release build always asks the
// operating system.
#pragma once

#include <string>

namespace kmdta {

inline constexpr const char* kComputerVariable = "KMDTA_COMPUTER";

// The host name the operating system gives (gethostname); never empty.
std::string ThisComputer();

}  // namespace kmdta
