// The add-on commands of the kmdta program: front end, messages and exit status, on a
// database made by the host's own "db create".
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "hostdb/HostDb.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string output;  // stdout and stderr together
};

Result RunKmdta(const std::string& args) {
    std::string cmd = std::string(KMDTA_BINARY_DIR) + "/kmdta " + args + " 2>&1 </dev/null";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(CommandLine, MessagesAndExitStatus) {
    std::string t = (fs::temp_directory_path() / "kmdta-cli-XXXXXX").string();
    std::string dir = mkdtemp(t.data());
    std::string db = dir + "/verein.kdb";
    hostdb::CreateDatabase(db);

    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"settings " + db + " --ui batch", 1,
         "Für diese Funktion muss die Datenbank mit Datenbank-Rechten geöffnet werden!"},
        {"sepa " + db + " --ui batch", 1,
         "z.Zt. sind keine Daten für den Lastschrifteinzug vorgesehen!"},
        {"sepa " + db + " --instrument transfers", 1,
         "z.Zt. sind keine Daten für den Lastschrifteinzug vorgesehen!"},
        {"recover-sepa " + db + " --answer yes", 1, "Die Lastschriften-Sicherung ist noch leer."},
        {"sepa " + db + " --instrument cheques", 2, "--instrument"},
        {"sepa " + db + " --ui window", 2, "--ui"},
        {"sepa " + db + " --answer vielleicht", 2, "--answer"},
        {"sepa", 2, "DB is required"},
        {"sepa " + dir + "/fehlt.kdb", 2, "fehlt.kdb"},
        {"recover-dtaus --help", 0, "--database-rights"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = RunKmdta(c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    fs::remove_all(dir);
}

}  // namespace
