/*
 * Builds the demo database in order: an empty file, then its tables, then settings that refer to
 * those tables, then bank data, then either sample source records or bulk entries.
 */
#include "demo/Demo.h"

#include <filesystem>

#include "demo/DemoEntries.h"
#include "demo/DemoSchema.h"
#include "hostdb/HostDb.h"
#if __has_include("demo/DtausDemo.h")
#include "demo/DtausDemo.h"
#define KMDTA_HAVE_DTAUS_DEMO 1
#endif

namespace kmdta::demo {

std::string CreateDemo(const DemoOptions& options) {
    namespace fs = std::filesystem;
    fs::create_directories(options.dir);
    std::string file = (fs::path(options.dir) / "demo.kdb").string();
    hostdb::CreateDatabase(file);
    auto app = hostdb::OpenApplication(file, {.databaseRights = true});
    CreateDemoTables(*app);
    WriteDemoSettings(*app);
    WriteDemoBankData(options.dir);
    // Any negative count selects the sample records, not only -1; a count of 0 adds no entries.
    if (options.entries < 0)
        AddSampleRecords(app->GetDatabase());
    else
        AddBulkEntries(app->GetDatabase(), options.entries);
#ifdef KMDTA_HAVE_DTAUS_DEMO
    AddDtausDemo(*app, options.dir);
#endif
    return file;
}

}  // namespace kmdta::demo
