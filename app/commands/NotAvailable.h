#pragma once
#include <iostream>
#include <string_view>

namespace kmdta::app {
// Reported by a command whose worker has not been built yet: a clear message, status 1.
inline int NotAvailable(std::string_view command) {
    std::cerr << "kmdta " << command << ": this function is not available in this build yet.\n";
    return 1;
}
}  // namespace kmdta::app
