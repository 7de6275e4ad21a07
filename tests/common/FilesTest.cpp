// File utilities: the path-text helpers (Windows-style and POSIX texts), folders, text files
// and the errors they pass on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "common/CFiles.h"
#include "common/Globals.h"
#include "host/ScriptedUI.h"

using namespace kmdta;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    TempDir() {
        std::string t = (fs::temp_directory_path() / "kmdta-files-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

void Touch(const std::string& file, const std::string& content = {}) {
    std::ofstream(file, std::ios::binary) << content;
}

std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PathText, FolderBaseNameAndExtension) {
    struct Case {
        const char* name;
        const char* path;
        const char* base;
        const char* baseWithPath;
        const char* ext;
    };
    const Case cases[] = {
        {"C:\\Daten\\a.xml", "C:\\Daten", "a", "C:\\Daten\\a", "xml"},
        {"a.xml", "", "a", "a", "xml"},
        {"C:\\x.y\\datei", "C:\\x.y", "datei", "C:\\x.y\\datei", ""},
        {"C:\\Daten\\a.b.xml", "C:\\Daten", "a.b", "C:\\Daten\\a.b", "xml"},
        {"C:a.xml", "C:", "a", "C:a", "xml"},
        {"\\\\srv\\share\\b.htm", "\\\\srv\\share", "b", "\\\\srv\\share\\b", "htm"},
        {"/home/kv/db/verein.kdb", "/home/kv/db", "verein", "/home/kv/db/verein", "kdb"},
        {"/home/kv.d/Liste", "/home/kv.d", "Liste", "/home/kv.d/Liste", ""},
        {"C:\\Daten/gemischt.txt", "C:\\Daten", "gemischt", "C:\\Daten/gemischt", "txt"},
        {"/verein.kdb", "", "verein", "/verein", "kdb"},
        {"", "", "", "", ""},
    };
    CFiles f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.GetFilePath(c.name), c.path);
        EXPECT_EQ(f.GetFileBaseName(c.name), c.base);
        EXPECT_EQ(f.GetFileBaseName(c.name, true), c.baseWithPath);
        EXPECT_EQ(f.GetFileExtension(c.name), c.ext);
    }
}

TEST(PathText, AddBackslashAndValidFilename) {
    CFiles f;
    EXPECT_EQ(f.AddBackslash("C:\\Daten", "\\"), "C:\\Daten\\");
    EXPECT_EQ(f.AddBackslash("C:\\Daten\\", "\\"), "C:\\Daten\\");
    EXPECT_EQ(f.AddBackslash("/home/kv"), "/home/kv/");
    EXPECT_EQ(f.AddBackslash("/home/kv/"), "/home/kv/");
    EXPECT_EQ(f.AddBackslash("C:\\Daten\\"), "C:\\Daten\\");  // either separator counts
    EXPECT_EQ(f.GetValidFilename("a/b:c?.xml"), "a_b_c_.xml");
    EXPECT_EQ(f.GetValidFilename("x*<>|\"y\\z"), "x_____y\\z");
}

TEST(Files, ExistsTellsFilesFromFolders) {
    TempDir dir;
    Touch(dir / "a.xml");
    CFiles f;
    EXPECT_TRUE(f.FileExists(dir / "a.xml"));
    EXPECT_FALSE(f.FileExists(dir.path));
    EXPECT_FALSE(f.FileExists(dir / "fehlt.xml"));
    EXPECT_FALSE(f.FileExists(""));
    EXPECT_TRUE(f.DirExists(dir.path));
    EXPECT_TRUE(f.DirExists(dir.path + "/"));
    EXPECT_TRUE(f.DirExists(dir.path + "\\"));
    EXPECT_FALSE(f.DirExists(dir / "a.xml"));
    EXPECT_FALSE(f.DirExists(""));
}

TEST(Files, UniqueFileNameCountsUp) {
    TempDir dir;
    CFiles f;
    EXPECT_EQ(f.CreateUniqueFileNameInFolder(dir.path, "Liste.xml"), "Liste.xml");
    Touch(dir / "Liste.xml");
    Touch(dir / "Liste(1).xml");
    EXPECT_EQ(f.CreateUniqueFileNameInFolder(dir.path, "Liste.xml"), "Liste(2).xml");
    EXPECT_EQ(f.CreateUniqueFileNameInFolder(dir.path + "/", "Liste.xml"), "Liste(2).xml");
    Touch(dir / "Bericht.html");
    // The last four characters are taken as the extension, whatever its length.
    EXPECT_EQ(f.CreateUniqueFileNameInFolder(dir.path, "Bericht.html"), "Bericht.(1)html");
    Touch(dir / "ab");
    try {
        f.CreateUniqueFileNameInFolder(dir.path, "ab");
        ADD_FAILURE() << "no error";
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.source(), "CreateUniqueFilenameInFolder");
    }
}

TEST(Files, CreateFolderMakesParentsAndShortensTheCallersText) {
    TempDir dir;
    CFiles f;
    std::string path = dir.path + "/Logs/KMDTA/";
    EXPECT_TRUE(f.CreateFolder(path));
    EXPECT_EQ(path, dir.path + "/Logs/KMDTA");
    EXPECT_TRUE(fs::is_directory(path));

    std::string windows = dir.path + "\\AddOns\\KMDTA\\Austauschdateien\\";
    EXPECT_TRUE(f.CreateFolder(windows));
    EXPECT_EQ(windows, dir.path + "\\AddOns\\KMDTA\\Austauschdateien");
    EXPECT_TRUE(fs::is_directory(dir / "AddOns/KMDTA/Austauschdateien"));

    std::string existing = dir.path;
    EXPECT_TRUE(f.CreateFolder(existing));
}

TEST(Files, CreateFolderRefusals) {
    TempDir dir;
    Touch(dir / "datei");
    CFiles f;
    struct Case {
        std::string path;
        std::string after;
    };
    const Case cases[] = {
        {"ab", "ab"},                                            // too short, no drive
        {"C:\\Logs\\Neu\\", "C:\\Logs\\Neu"},                    // drive root not on this system
        {"\\\\server\\share\\x", "\\\\server\\share\\x"},        // share root not reachable
        {dir.path + "/datei/unter", dir.path + "/datei/unter"},  // a file is in the way
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(f.CreateFolder(c.path));
        EXPECT_EQ(c.path, c.after);
    }
    EXPECT_FALSE(fs::exists("ab"));
}

TEST(Files, TextFilesAppendNeverTruncate) {
    TempDir dir;
    CFiles f;
    std::string file = dir / "a.txt";
    f.CreateFile(file, "eins");
    f.CreateFile(file, "zwei\r\n");
    EXPECT_EQ(Read(file), "einszwei\r\n");
    EXPECT_EQ(f.GetFileContent(file), "einszwei\r\n");
    // Reading a missing file gives empty text and creates it.
    EXPECT_EQ(f.GetFileContent(dir / "neu.txt"), "");
    EXPECT_TRUE(fs::exists(dir / "neu.txt"));
}

TEST(Files, CopyDeleteAndDates) {
    TempDir dir;
    CFiles f;
    Touch(dir / "q.xml", "neu");
    Touch(dir / "z.xml", "alt und länger");
    f.SaveCopyOfFile(dir / "q.xml", dir / "z.xml");
    EXPECT_EQ(Read(dir / "z.xml"), "neu");

    host::Date today = host::Date::Today();
    EXPECT_EQ(f.FileChanged(dir / "z.xml").Format("yyyy-MM-dd"), today.Format("yyyy-MM-dd"));
    EXPECT_EQ(f.FileCreated(dir / "z.xml").Format("yyyy-MM-dd"), today.Format("yyyy-MM-dd"));

    f.DeleteFile(dir / "z.xml");
    EXPECT_FALSE(fs::exists(dir / "z.xml"));
    f.DeleteFile(dir / "z.xml");  // nothing there: nothing happens
}

// Errors keep their number and carry the operation's bare name as source.
TEST(Files, ErrorsNameTheOperation) {
    TempDir dir;
    CFiles f;
    struct Case {
        const char* source;
        std::int32_t number;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"SaveCopyOfFile", 53, [&] { f.SaveCopyOfFile(dir / "fehlt.xml", dir / "b.xml"); }},
        {"FileCreated", 53, [&] { f.FileCreated(dir / "fehlt.xml"); }},
        {"FileChanged", 53, [&] { f.FileChanged(dir / "fehlt.xml"); }},
        {"CreateFile", 53, [&] { f.CreateFile(dir / "fehlt/a.txt", "x"); }},
        {"GetFileContent", 53, [&] { f.GetFileContent(dir / "fehlt/a.txt"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.source(), c.source);
            EXPECT_EQ(e.number(), c.number);
        }
    }
}

TEST(Files, TempFilesAreUniqueAndStayInTheTempFolder) {
    CFiles f;
    std::string a = f.GetTempFile("kmd");
    std::string b = f.GetTempFile("../kmd");
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_EQ(fs::path(b).parent_path(), fs::path(a).parent_path());
    fs::remove(a);
    fs::remove(b);
    std::string c = f.GetTempFileName("kmd");
    EXPECT_FALSE(fs::exists(c));
    EXPECT_EQ(fs::path(c).parent_path(), fs::path(a).parent_path());
}

TEST(Files, FolderPickerAsksTheUser) {
    auto scripted = std::make_unique<host::ScriptedUI>();
    scripted->SetFolder("/srv/austausch");
    auto previous = host::SetUI(std::move(scripted));
    EXPECT_EQ(CFiles().BrowseForFolder(0), "/srv/austausch");
    host::SetUI(std::move(previous));
    EXPECT_EQ(CFiles().WindowsDirectory(), "/");
    EXPECT_TRUE(CFiles().DirExists(CFiles().SystemDirectory()));
}

}  // namespace
