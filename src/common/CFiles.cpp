// File and folder operations. The path-text helpers scan for "\", "/" and ":" so that
// Windows-style texts give the same results as on the original platform; operations that
// touch the disk read "\" as "/". New paths are joined with "/".
#include "common/CFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "common/CAddonError.h"
#include "common/Globals.h"
#include "common/OwnFiles.h"
#include "common/Reraise.h"
#include "host/UserInteraction.h"
#include "host/Utf8.h"

namespace fs = std::filesystem;

namespace kmdta {
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// The text as a path of this system: "\" is a separator like "/".
fs::path Native(const std::string& p) {
    std::string s = p;
    for (char& c : s)
        if (c == '\\') c = '/';
    return fs::path(s);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || IsSep(folder.back())) return folder + name;
    return folder + "/" + name;
}

// The runtime's error for a failed file-system call.
host::AutomationError FileError(int errnum, const std::string& path) {
    std::int32_t number = 75;
    switch (errnum) {
        case ENOENT:
            number = 53;
            break;
        case ENOTDIR:
            number = 76;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            number = 70;
            break;
        case ENOSPC:
        case EDQUOT:
            number = 61;
            break;
        case EEXIST:
            number = 58;
            break;
        case EIO:
            number = 57;
            break;
        case ENAMETOOLONG:
        case EINVAL:
            number = 52;
            break;
    }
    return host::AutomationError(number, "", ErrorDescription(number, {}) + ": " + path);
}
host::AutomationError FileError(const std::error_code& ec, const std::string& path) {
    return FileError(ec.value(), path);
}

host::Date ToDate(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return host::Date::FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                                 tm.tm_min, tm.tm_sec);
}

struct stat Stat(const std::string& file) {
    struct stat st {};
    if (::stat(Native(file).c_str(), &st) != 0) throw FileError(errno, file);
    return st;
}

// Creates one folder when it is not there yet; false when that fails.
bool EnsureFolder(const std::string& path) {
    std::error_code ec;
    fs::path p = Native(path);
    if (fs::is_directory(p, ec)) return true;
    fs::create_directory(p, ec);
    return !ec && fs::is_directory(p, ec);
}

// A descriptor of OpenForWriting for `file`; never through a link.
int OpenOwn(const std::string& file, ownfiles::Open mode) {
    if (file.empty()) throw host::AutomationError(52, "", ErrorDescription(52, {}));
    const int fd = ownfiles::OpenForWriting(Native(file).string(), mode);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP || error == EPERM)
            throw host::AutomationError(
                70, "", ErrorDescription(70, {}) + ": " + ownfiles::RefusalText(file, error));
        throw FileError(error, file);
    }
    return fd;
}

// Writes all of `p`..`p + left` to `fd`.
void WriteFd(int fd, const std::string& file, const char* p, std::size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw FileError(n < 0 ? errno : EIO, file);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Writes all of `data` to `fd`, then closes it.
void WriteAndClose(int fd, const std::string& file, const char* p, std::size_t left) {
    try {
        WriteFd(fd, file, p, left);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) throw FileError(errno, file);
}

// Writes `data` through a descriptor of OpenForWriting; never through a link.
void WriteAll(const std::string& file, const std::string& data, ownfiles::Open mode) {
    WriteAndClose(OpenOwn(file, mode), file, data.data(), data.size());
}

// Copies the whole of `in` to `out` inside the kernel where it can (no pass through our
// memory); false when the file systems do not allow it, before anything was copied.
bool CopyInKernel(int in, int out, const std::string& file) {
    bool copied = false;
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0) return true;
        if (n > 0) {
            copied = true;
            continue;
        }
        if (errno == EINTR) continue;
        if (!copied &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return false;
        throw FileError(errno, file);
    }
}

void AppendText(const std::string& file, const std::string& data) {
    WriteAll(file, data, ownfiles::Open::Append);
}

}  // namespace

bool CFiles::FileExists(const std::string& Filename) const {
    if (Filename.empty()) return false;
    std::error_code ec;
    auto st = fs::status(Native(Filename), ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

std::string CFiles::GetFilePath(const std::string& Filename) const {
    for (std::size_t i = Filename.size(); i-- > 0;) {
        if (IsSep(Filename[i])) return Filename.substr(0, i);
        if (Filename[i] == ':') return Filename.substr(0, i + 1);
    }
    return {};
}

std::string CFiles::GetFileBaseName(const std::string& Filename, bool IncludePath) const {
    std::size_t start = 0;
    std::size_t dot = std::string::npos;
    for (std::size_t i = Filename.size(); i-- > 0;) {
        char c = Filename[i];
        if (IsSep(c) || c == ':') {
            start = i + 1;
            break;
        }
        if (c == '.' && dot == std::string::npos) dot = i;
    }
    std::size_t end = dot == std::string::npos ? Filename.size() : dot;
    return IncludePath ? Filename.substr(0, end) : Filename.substr(start, end - start);
}

std::string CFiles::GetFileExtension(const std::string& Filename) const {
    for (std::size_t i = Filename.size(); i-- > 0;) {
        char c = Filename[i];
        if (c == '.') return Filename.substr(i + 1);
        if (IsSep(c) || c == ':') break;
    }
    return {};
}

std::string CFiles::AddBackslash(const std::string& Path, const std::string& Char) const {
    bool sepChar = Char.size() == 1 && IsSep(Char[0]);
    if (sepChar && !Path.empty() && IsSep(Path.back())) return Path;
    if (Path.size() >= Char.size() &&
        Path.compare(Path.size() - Char.size(), Char.size(), Char) == 0)
        return Path;
    return Path + Char;
}

std::string CFiles::GetTempFile(const std::string& prefix) const {
    return Reraise("GetTempFile", [&] {
        std::error_code ec;
        fs::path dir = fs::temp_directory_path(ec);
        if (ec) dir = "/tmp";
        std::string clean = prefix;
        for (char& c : clean)
            if (IsSep(c)) c = '_';
        std::string templ = (dir / (clean + "XXXXXX.tmp")).string();
        int fd = ::mkstemps(templ.data(), 4);
        if (fd < 0) throw FileError(errno, templ);
        ::close(fd);
        return templ;
    });
}

std::string CFiles::GetTempFileName(const std::string& prefix) const {
    std::string name = GetTempFile(prefix);
    std::error_code ec;
    fs::remove(name, ec);
    return name;
}

bool CFiles::DirExists(const std::string& DirName) const {
    if (DirName.empty()) return false;
    std::error_code ec;
    return fs::is_directory(Native(DirName), ec);
}

// There is no Windows folder here: the root folder stands in for it, and the folder of the
// system's shared libraries for the system folder.
std::string CFiles::WindowsDirectory() const { return "/"; }
std::string CFiles::SystemDirectory() const { return "/usr/lib"; }

std::string CFiles::BrowseForFolder(long /*hwndOwner*/) const {
    return host::UI().BrowseForFolder("");
}

std::string CFiles::CreateUniqueFileNameInFolder(const std::string& psFolder,
                                                 const std::string& psFilename) const {
    return Reraise("CreateUniqueFilenameInFolder", [&]() -> std::string {
        if (!FileExists(Join(psFolder, psFilename))) return psFilename;
        // The last four characters are taken as the extension with its dot.
        std::size_t chars = host::utf8::Length(psFilename);
        if (chars < 4) throw host::AutomationError(5, "", ErrorDescription(5, {}));
        std::string stem = host::utf8::Left(psFilename, chars - 4);
        std::string ext = psFilename.substr(stem.size());
        for (long n = 1;; ++n) {
            std::string candidate = stem + "(" + std::to_string(n) + ")" + ext;
            if (!FileExists(Join(psFolder, candidate))) return candidate;
        }
    });
}

std::string CFiles::GetValidFilename(const std::string& psFilename) const {
    return Reraise("GetValidFilename", [&] {
        static constexpr std::string_view kInvalid = "/:*?<>|\"";
        std::string s = psFilename;
        for (char& c : s)
            if (kInvalid.find(c) != std::string_view::npos) c = '_';
        return s;
    });
}

void CFiles::SaveCopyOfFile(const std::string& psSourceFile,
                            const std::string& psDestination) const {
    Reraise("SaveCopyOfFile", [&] {
        // A destination of the same name is replaced only when it is a file of ours; a link
        // there is refused, not followed.
        const int in = ::open(Native(psSourceFile).c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) throw FileError(errno, psSourceFile);
        int out = -1;
        try {
            out = OpenOwn(psDestination, ownfiles::Open::Replace);
            if (!CopyInKernel(in, out, psDestination)) {
                std::vector<char> buffer(1 << 20);
                for (;;) {
                    const ssize_t n = ::read(in, buffer.data(), buffer.size());
                    if (n < 0 && errno == EINTR) continue;
                    if (n < 0) throw FileError(errno, psSourceFile);
                    if (n == 0) break;
                    WriteFd(out, psDestination, buffer.data(), static_cast<std::size_t>(n));
                }
            }
            const int fd = out;
            out = -1;
            if (::close(fd) != 0) throw FileError(errno, psDestination);
        } catch (...) {
            if (out >= 0) ::close(out);
            ::close(in);
            throw;
        }
        ::close(in);
    });
}

host::Date CFiles::FileCreated(const std::string& psSourceFile) const {
    return Reraise("FileCreated", [&] {
        // Linux keeps the birth time only on some file systems; statx would be needed to
        // read it. The status change time is the closest value stat gives.
        struct stat st = Stat(psSourceFile);
        std::time_t t = st.st_ctime < st.st_mtime ? st.st_ctime : st.st_mtime;
        return ToDate(t);
    });
}

host::Date CFiles::FileChanged(const std::string& psSourceFile) const {
    return Reraise("FileChanged", [&] { return ToDate(Stat(psSourceFile).st_mtime); });
}

bool CFiles::CreateFolder(std::string& sPath) const {
    if (sPath.size() > 3 && IsSep(sPath.back())) sPath.pop_back();

    bool share = sPath.size() >= 2 && IsSep(sPath[0]) && IsSep(sPath[1]);
    bool posixRoot = !share && !sPath.empty() && IsSep(sPath[0]);
    if (!posixRoot && sPath.size() <= 3 && (sPath.size() < 2 || sPath[1] != ':')) return false;

    // Split at both separators, keeping which separator came before each element.
    std::vector<std::string> parts;
    {
        std::string cur;
        for (char c : sPath) {
            if (IsSep(c)) {
                parts.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        parts.push_back(cur);
    }

    std::string path;
    std::size_t next;
    if (share) {
        // "\\server\share": elements 0 and 1 are empty, 2 the server, 3 the share.
        if (parts.size() < 4) return false;
        path = sPath.substr(0, 2) + parts[2] + "/" + parts[3];
        next = 4;
    } else if (posixRoot) {
        path = "/";
        next = 1;
    } else {
        path = parts[0];
        next = 1;
    }
    if (!DirExists(path)) return false;

    for (; next < parts.size(); ++next) {
        if (parts[next].empty()) continue;
        path = Join(path, parts[next]);
        if (!EnsureFolder(path)) return false;
    }
    return true;
}

void CFiles::DeleteFile(const std::string& psSourceFile) const {
    Reraise("DeleteFile", [&] {
        if (!FileExists(psSourceFile)) return;
        std::error_code ec;
        fs::remove(Native(psSourceFile), ec);
        if (ec) throw FileError(ec, psSourceFile);
    });
}

void CFiles::CreateFile(const std::string& psSourceFile, const std::string& psData) const {
    Reraise("CreateFile", [&] { AppendText(psSourceFile, psData); });
}

std::string CFiles::GetFileContent(const std::string& psSourceFile) const {
    return Reraise("GetFileContent", [&] {
        if (!FileExists(psSourceFile)) AppendText(psSourceFile, {});  // opened with creation
        std::ifstream in(Native(psSourceFile), std::ios::binary);
        if (!in) throw FileError(errno, psSourceFile);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    });
}

void CFiles::WriteLog(const std::string& psData) const {
    Reraise("WriteLog", [&] { AppendText(gLogFile, psData + "\r\n"); });
}

}  // namespace kmdta
