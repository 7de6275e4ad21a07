#include "commands/Commands.h"
#include "commands/NotAvailable.h"

namespace kmdta::app {
int Demo(int, char**) { return NotAvailable("demo"); }
}  // namespace kmdta::app
