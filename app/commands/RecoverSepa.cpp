#include "commands/Commands.h"
#include "commands/NotAvailable.h"

namespace kmdta::app {
int RecoverSepa(int, char**) { return NotAvailable("recover-sepa"); }
}  // namespace kmdta::app
