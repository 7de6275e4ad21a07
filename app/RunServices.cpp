#include "RunServices.h"

#include "dtaus/Nachlauf.h"
#include "spreadsheet/SpreadsheetEngine.h"
#include "ui/frmNachlauf.h"

namespace kmdta::app {

void InstallRunServices(host::Database& db) {
    spreadsheet::InstallSpreadsheetEngine(spreadsheet::OptionsBesideDatabase(db));
    // The dialog shows itself only when the desktop front end is in use; elsewhere the
    // writer asks its two questions through the user-interaction service.
    dtaus::SetPostRunDialog(&ui::ShowNachlauf);
}

}  // namespace kmdta::app
