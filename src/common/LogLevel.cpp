// The error log switch of a SEPA run: the private setting "KMDTA_LogLevel" turns logging on,
// and the log goes into a file of the day in "Logs/KMDTA" beside the database.
#include "common/CAddonError.h"
#include "common/CFiles.h"
#include "common/Globals.h"
#include "common/Reraise.h"
#include "common/Text.h"
#include "common/modTools.h"
#include "host/UserInteraction.h"

namespace kmdta::modTools {

void SetLogLevel() {
    try {
        std::string level = ReadPrivateSetting("KMDTA_LogLevel", "");
        // Off leaves the flag as it is: logging switched on by an earlier run stays on.
        if (level.empty() || text::EqualsIgnoreCase(level, "Off")) return;

        CFiles files;
        std::string folder =
            files.GetFilePath(Required(gDB, "modTools.SetLogLevel").DatabaseFileName()) +
            "/Logs/KMDTA/";
        if (files.CreateFolder(folder) && files.DirExists(folder)) {
            gLogFile = folder + "/KMDTA_Fehler" + host::Date::Today().Format("yyyy_MM_dd") + ".txt";
            gLogEnabled = true;
        } else {
            host::UI().MsgBox("LogPath konnte nicht erstellt werden", host::mb::OKOnly, gAddonName);
        }
    } catch (const std::exception& e) {
        if (gErr) gErr->ShowErrText("modTools.SetLogLevel", e);
    }
}

}  // namespace kmdta::modTools
