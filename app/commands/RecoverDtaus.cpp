#include "commands/Commands.h"
#include "commands/NotAvailable.h"

namespace kmdta::app {
int RecoverDtaus(int, char**) { return NotAvailable("recover-dtaus"); }
}  // namespace kmdta::app
