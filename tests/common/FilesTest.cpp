// File utilities: the path-text helpers (Windows-style and POSIX texts), folders, text files
// and the errors they pass on.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "common/CFiles.h"
#include "common/Globals.h"
#include "host/ScriptedUI.h"
#include "support/ScratchFolder.h"

using namespace kmdta;
namespace fs = std::filesystem;
using kmdta::test::ScratchFolder;

namespace {

// Writes content in binary mode, creating or truncating the file; the default writes an empty
// file.
void Touch(const std::string& file, const std::string& content = {}) {
    std::ofstream(file, std::ios::binary) << content;
}

// Reads the whole file as raw bytes, so "\r\n" comes back unchanged; a file that cannot be opened
// yields empty text.
std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The split happens at the last separator of either kind, as "C:\\Daten/gemischt.txt" shows. Only
// a dot after that separator starts the extension, so "C:\\x.y\\datei" has none and "a.b.xml"
// keeps "a.b" as its base. "/verein.kdb" gives an empty folder, and the drive-relative "C:a.xml"
// gives "C:".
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
        // With true, the base name keeps its folder in front, which is the whole text minus the
        // extension and its dot.
        EXPECT_EQ(f.GetFileBaseName(c.name, true), c.baseWithPath);
        EXPECT_EQ(f.GetFileExtension(c.name), c.ext);
    }
}

// AddBackslash appends the given separator, or "/" when none is passed, unless the text already
// ends in either separator.
TEST(PathText, AddBackslashAndValidFilename) {
    CFiles f;
    EXPECT_EQ(f.AddBackslash("C:\\Daten", "\\"), "C:\\Daten\\");
    EXPECT_EQ(f.AddBackslash("C:\\Daten\\", "\\"), "C:\\Daten\\");
    EXPECT_EQ(f.AddBackslash("/home/kv"), "/home/kv/");
    EXPECT_EQ(f.AddBackslash("/home/kv/"), "/home/kv/");
    EXPECT_EQ(f.AddBackslash("C:\\Daten\\"), "C:\\Daten\\");  // either separator counts
    // Each of / : ? * < > | and " becomes an underscore, while the backslash is left as it is.
    EXPECT_EQ(f.GetValidFilename("a/b:c?.xml"), "a_b_c_.xml");
    EXPECT_EQ(f.GetValidFilename("x*<>|\"y\\z"), "x_____y\\z");
}

// FileExists is false for a folder and DirExists is false for a file. A trailing separator of
// either kind still finds the folder, and empty text counts as neither.
TEST(Files, ExistsTellsFilesFromFolders) {
    const ScratchFolder dir("files");
    Touch(dir / "a.xml");
    CFiles f;
    EXPECT_TRUE(f.FileExists(dir / "a.xml"));
    EXPECT_FALSE(f.FileExists(dir.string()));
    EXPECT_FALSE(f.FileExists(dir / "fehlt.xml"));
    EXPECT_FALSE(f.FileExists(""));
    EXPECT_TRUE(f.DirExists(dir.string()));
    EXPECT_TRUE(f.DirExists(dir.string() + "/"));
    EXPECT_TRUE(f.DirExists(dir.string() + "\\"));
    EXPECT_FALSE(f.DirExists(dir / "a.xml"));
    EXPECT_FALSE(f.DirExists(""));
}

TEST(Files, UniqueFileNameCountsUp) {
    const ScratchFolder dir("files");
    CFiles f;
    EXPECT_EQ(f.CreateUniqueFileNameInFolder(dir.string(), "Liste.xml"), "Liste.xml");
    Touch(dir / "Liste.xml");
    Touch(dir / "Liste(1).xml");
    EXPECT_EQ(f.CreateUniqueFileNameInFolder(dir.string(), "Liste.xml"), "Liste(2).xml");
    EXPECT_EQ(f.CreateUniqueFileNameInFolder(dir.string() + "/", "Liste.xml"), "Liste(2).xml");
    Touch(dir / "Bericht.html");
    // The last four characters are taken as the extension, whatever its length.
    EXPECT_EQ(f.CreateUniqueFileNameInFolder(dir.string(), "Bericht.html"), "Bericht.(1)html");
    Touch(dir / "ab");
    try {
        f.CreateUniqueFileNameInFolder(dir.string(), "ab");
        ADD_FAILURE() << "no error";
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.source(), "CreateUniqueFilenameInFolder");
    }
}

// CreateFolder makes the missing parents and strips the trailing separator from the caller's
// string through the reference. A backslash path becomes real nested folders, as the check with
// slashes shows, and an existing folder counts as success.
TEST(Files, CreateFolderMakesParentsAndShortensTheCallersText) {
    const ScratchFolder dir("files");
    CFiles f;
    std::string path = dir.string() + "/Logs/KMDTA/";
    EXPECT_TRUE(f.CreateFolder(path));
    EXPECT_EQ(path, dir.string() + "/Logs/KMDTA");
    EXPECT_TRUE(fs::is_directory(path));

    std::string windows = dir.string() + "\\AddOns\\KMDTA\\Austauschdateien\\";
    EXPECT_TRUE(f.CreateFolder(windows));
    EXPECT_EQ(windows, dir.string() + "\\AddOns\\KMDTA\\Austauschdateien");
    EXPECT_TRUE(fs::is_directory(dir / "AddOns/KMDTA/Austauschdateien"));

    std::string existing = dir.string();
    EXPECT_TRUE(f.CreateFolder(existing));
}

TEST(Files, CreateFolderRefusals) {
    const ScratchFolder dir("files");
    Touch(dir / "datei");
    CFiles f;
    struct Case {
        std::string path;
        std::string after;
    };
    // Every refusal returns false. The trailing separator is still stripped, as in the second row,
    // and the rest of the text is unchanged. The final check makes sure the relative "ab" was not
    // created in the working folder.
    const Case cases[] = {
        {"ab", "ab"},                                      // too short, no drive
        {"C:\\Logs\\Neu\\", "C:\\Logs\\Neu"},              // drive root not on this system
        {"\\\\server\\share\\x", "\\\\server\\share\\x"},  // share root not reachable
        {dir.string() + "/datei/unter", dir.string() + "/datei/unter"},  // a file is in the way
    };
    // The loop copies each case so that CreateFolder can change c.path without touching the const
    // table.
    for (auto c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(f.CreateFolder(c.path));
        EXPECT_EQ(c.path, c.after);
    }
    EXPECT_FALSE(fs::exists("ab"));
}

// CreateFile appends to an existing file and adds no line end of its own; GetFileContent returns
// the bytes unchanged.
TEST(Files, TextFilesAppendNeverTruncate) {
    const ScratchFolder dir("files");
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
    const ScratchFolder dir("files");
    CFiles f;
    Touch(dir / "q.xml", "neu");
    Touch(dir / "z.xml", "alt und länger");
    // The copy replaces the longer target completely, leaving only the source's three bytes.
    f.SaveCopyOfFile(dir / "q.xml", dir / "z.xml");
    EXPECT_EQ(Read(dir / "z.xml"), "neu");

    // The dates are the file's, in local time: 5 March 2024, 14:07:09 given as its
    // modification time (the creation date is never later).
    std::tm local{.tm_sec = 9,
                  .tm_min = 7,
                  .tm_hour = 14,
                  .tm_mday = 5,
                  .tm_mon = 2,
                  .tm_year = 124,
                  .tm_isdst = -1};
    // Local calendar time goes through time_t and system_clock to the file clock. tm_isdst set to
    // -1 lets mktime decide whether daylight saving applies.
    fs::last_write_time(dir / "z.xml",
                        std::chrono::file_clock::from_sys(
                            std::chrono::system_clock::from_time_t(std::mktime(&local))));
    // hh yields 14 here, so the pattern gives a 24-hour hour.
    EXPECT_EQ(f.FileChanged(dir / "z.xml").Format("yyyy-MM-dd hh:mm:ss"), "2024-03-05 14:07:09");
    EXPECT_EQ(f.FileCreated(dir / "z.xml").Format("yyyy-MM-dd hh:mm:ss"), "2024-03-05 14:07:09");

    f.DeleteFile(dir / "z.xml");
    EXPECT_FALSE(fs::exists(dir / "z.xml"));
    f.DeleteFile(dir / "z.xml");  // nothing there: nothing happens
}

// Errors keep their number and carry the operation's bare name as source.
TEST(Files, ErrorsNameTheOperation) {
    // Every failing call on a missing file or folder raises error 53 with the operation's name as
    // its source. GetFileContent fails this way only when the parent folder is missing, since it
    // creates a missing file inside an existing folder.
    const ScratchFolder dir("files");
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

// GetTempFile creates a new file on each call, and a "../" prefix does not move it out of the
// temporary folder. GetTempFileName only returns a name in that same folder and creates nothing.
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

// BrowseForFolder returns the answer the scripted UI was given, and the previous UI is put back
// right afterwards. WindowsDirectory gives "/" and SystemDirectory names a folder that exists.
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
