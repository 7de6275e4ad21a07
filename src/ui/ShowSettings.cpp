#include "ui/ShowSettings.h"

#include "common/NotBuilt.h"

namespace kmdta::ui {
void ShowSettings() { NotBuilt("frmSettings"); }
}  // namespace kmdta::ui
