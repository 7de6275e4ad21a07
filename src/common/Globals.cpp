/*
 * Holds the storage of the add-on's shared state, which is a null host pointer, empty texts and no
 * error or file object until something binds it.
 */
#include "common/Globals.h"

#include "common/CAddonError.h"
#include "common/CFiles.h"

namespace kmdta {

host::Application* gApp = nullptr;
host::Database* gDB = nullptr;
std::string gVersion;
std::string gAddonName;
std::unique_ptr<CAddonError> gErr;

bool gLogEnabled = false;
std::string gLogFile;
std::unique_ptr<CFiles> gFiles;

}  // namespace kmdta
