/*
 * Writes fixed 128-byte blocks to a C stream opened on a descriptor from the own-files helper. The
 * constructor throws at once if the folder is missing or the file cannot be opened. Put checks
 * each block's length before it writes.
 */
#include "dtaus/DtausFile.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/OwnFiles.h"
#include "dtaus/DtausRecords.h"
#include "host/AutomationError.h"

namespace kmdta::dtaus {
namespace {

constexpr const char* kSource = "DtausFile";
constexpr std::int32_t kDeviceIO = 57;

}  // namespace

DtausFile::DtausFile(std::string path) : msPath(std::move(path)) {
    const auto folder = std::filesystem::path(msPath).parent_path();
    std::error_code ec;
    // A path without a folder part skips this check.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        throw host::AutomationError(host::err::PathNotFound, kSource,
                                    "Pfad nicht gefunden: " + folder.string());
    // Never through a link, and never into a file that is not ours.
    const int fd = ownfiles::OpenForWriting(msPath, ownfiles::Open::Replace);
    if (fd >= 0) {
        mFile = ::fdopen(fd, "wb");
        // If fdopen fails, the descriptor is closed here, because no stream owns it yet.
        if (!mFile) ::close(fd);
    }
    if (!mFile)
        throw host::AutomationError(host::err::PermissionDenied, kSource,
                                    "Zugriff verweigert: " + ownfiles::RefusalText(msPath, errno));
}

DtausFile::~DtausFile() {
    if (mFile) std::fclose(mFile);
}

void DtausFile::Put(const std::string& block) {
    if (block.size() != kBlockSize)
        throw host::AutomationError(host::err::InvalidArgument, kSource,
                                    "Ein Block der Datei muss 128 Zeichen lang sein.");
    if (!mFile || std::fwrite(block.data(), 1, block.size(), mFile) != block.size())
        throw host::AutomationError(kDeviceIO, kSource, "Fehler beim Schreiben von " + msPath);
}

void DtausFile::Close() {
    if (!mFile) return;
    // The flush result is taken before fclose, and mFile is cleared before any throw. A second
    // Close therefore returns at once, and a later Put throws.
    const bool ok = std::fflush(mFile) == 0;
    std::fclose(mFile);
    mFile = nullptr;
    if (!ok) throw host::AutomationError(kDeviceIO, kSource, "Fehler beim Schreiben von " + msPath);
}

}  // namespace kmdta::dtaus
