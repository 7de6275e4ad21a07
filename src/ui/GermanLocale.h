// German for Qt's own texts: the translations Qt ships (file dialogs, context menus, the names
// of keys in shortcuts, calendar months) and German as the default locale for numbers and
// dates. Every Qt front end of the program calls it once its application object exists.
#pragma once

namespace kmdta::ui {

// Installs Qt's German translations into the running application (once) and makes German
// (Germany) the default locale. False when Qt's German catalogue is not installed: the
// program then runs with Qt's English texts.
bool UseGerman();

}  // namespace kmdta::ui
