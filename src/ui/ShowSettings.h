// Creates the settings form, shows it modally and releases it when it closes.
#pragma once

namespace kmdta::ui {
void ShowSettings();
}  // namespace kmdta::ui
