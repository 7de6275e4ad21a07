// A DTAUS exchange file opened for writing block after block (record length 128).
#pragma once

#include <cstdio>
#include <string>

namespace kmdta::dtaus {

class DtausFile {
public:
    // Creates the file, or empties an existing one of ours so that no block of an older file
    // stays behind the new ones. AutomationError 76 when the folder does not exist, 70 when
    // the file cannot be opened or is a link or not ours.
    explicit DtausFile(std::string path);
    ~DtausFile();
    DtausFile(const DtausFile&) = delete;
    DtausFile& operator=(const DtausFile&) = delete;

    // Appends one block of exactly 128 bytes.
    void Put(const std::string& block);
    // Flushes and closes; a failure to do so is reported. Closing twice is harmless.
    void Close();
    const std::string& Path() const { return msPath; }

private:
    std::string msPath;
    std::FILE* mFile = nullptr;
};

}  // namespace kmdta::dtaus
