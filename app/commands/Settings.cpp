#include "commands/Commands.h"
#include "commands/NotAvailable.h"

namespace kmdta::app {
int Settings(int, char**) { return NotAvailable("settings"); }
}  // namespace kmdta::app
