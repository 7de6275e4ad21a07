#include "commands/Commands.h"
#include "commands/NotAvailable.h"

namespace kmdta::app {
int Dtaus(int, char**) { return NotAvailable("dtaus"); }
}  // namespace kmdta::app
