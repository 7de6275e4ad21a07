#include "commands/Commands.h"
#include "commands/NotAvailable.h"

namespace kmdta::app {
int SaveEntries(int, char**) { return NotAvailable("save-entries"); }
}  // namespace kmdta::app
