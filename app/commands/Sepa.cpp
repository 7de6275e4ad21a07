#include "commands/Commands.h"
#include "commands/NotAvailable.h"

namespace kmdta::app {
int Sepa(int, char**) { return NotAvailable("sepa"); }
}  // namespace kmdta::app
