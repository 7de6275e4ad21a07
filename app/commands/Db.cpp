#include "commands/Commands.h"
#include "commands/NotAvailable.h"

namespace kmdta::app {
int Db(int, char**) { return NotAvailable("db"); }
}  // namespace kmdta::app
