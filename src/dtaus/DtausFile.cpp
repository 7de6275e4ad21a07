#include "dtaus/DtausFile.h"

#include <filesystem>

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
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        throw host::AutomationError(host::err::PathNotFound, kSource,
                                    "Pfad nicht gefunden: " + folder.string());
    mFile = std::fopen(msPath.c_str(), "wb");
    if (!mFile)
        throw host::AutomationError(host::err::PermissionDenied, kSource,
                                    "Zugriff verweigert: " + msPath);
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
    const bool ok = std::fflush(mFile) == 0;
    std::fclose(mFile);
    mFile = nullptr;
    if (!ok) throw host::AutomationError(kDeviceIO, kSource, "Fehler beim Schreiben von " + msPath);
}

}  // namespace kmdta::dtaus
