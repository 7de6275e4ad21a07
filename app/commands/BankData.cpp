#include "commands/Commands.h"
#include "commands/NotAvailable.h"

namespace kmdta::app {
int BankData(int, char**) { return NotAvailable("bankdata"); }
}  // namespace kmdta::app
