// The process-wide globals of the add-on. The entry object binds gApp, gDB, gVersion and
// gAddonName at the start of every call; gErr lives as long as an entry object; the log
// state belongs to the SEPA run.
#pragma once

#include <memory>
#include <string>

#include "host/Host.h"

namespace kmdta {

class CAddonError;
class CFiles;

extern host::Application* gApp;
extern host::Database* gDB;
extern std::string gVersion;
extern std::string gAddonName;
extern std::unique_ptr<CAddonError> gErr;

extern bool gLogEnabled;
extern std::string gLogFile;
extern std::unique_ptr<CFiles> gFiles;

}  // namespace kmdta
