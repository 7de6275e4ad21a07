// Creates the settings form, shows it modally and releases it when it closes.
#pragma once

#include <string>

namespace kmdta::ui {

void ShowSettings();

// While set, ShowSettings does not wait for the user: it lays the loaded dialog out at its
// default size, saves a picture of it as PNG into this file and closes it. Empty switches
// back to the modal dialog.
void SetScreenshotFile(const std::string& file);

}  // namespace kmdta::ui
