// File and folder operations. Path texts accept "\" and "/" as separators (the results of
// the path helpers keep the caller's separators); new paths are built with "/".
// Operations that fail raise an AutomationError whose source is the operation's bare name.
#pragma once

#include <string>

#include "host/Variant.h"

namespace kmdta {

class CFiles {
public:
    bool FileExists(const std::string& Filename) const;
    std::string GetFilePath(const std::string& Filename) const;
    std::string GetFileBaseName(const std::string& Filename, bool IncludePath = false) const;
    std::string GetFileExtension(const std::string& Filename) const;
    std::string AddBackslash(const std::string& Path, const std::string& Char = "/") const;
    std::string GetTempFileName(const std::string& prefix = {}) const;
    std::string GetTempFile(const std::string& prefix = {}) const;
    bool DirExists(const std::string& DirName) const;
    std::string WindowsDirectory() const;
    std::string SystemDirectory() const;
    std::string BrowseForFolder(long hwndOwner) const;
    std::string CreateUniqueFileNameInFolder(const std::string& psFolder,
                                             const std::string& psFilename) const;
    std::string GetValidFilename(const std::string& psFilename) const;
    // Copies the file; a destination of that name is replaced only when it is a file of
    // ours, a link or another user's file there is refused (error 70).
    void SaveCopyOfFile(const std::string& psSourceFile, const std::string& psDestination) const;
    host::Date FileCreated(const std::string& psSourceFile) const;
    host::Date FileChanged(const std::string& psSourceFile) const;
    // Creates the folder with all missing parents; a trailing separator is removed from the
    // caller's text. True when the folder exists afterwards.
    bool CreateFolder(std::string& sPath) const;
    void DeleteFile(const std::string& psSourceFile) const;
    // Appends to the file, created when missing; never through a link (error 70).
    void CreateFile(const std::string& psSourceFile, const std::string& psData) const;
    std::string GetFileContent(const std::string& psSourceFile) const;
    void WriteLog(const std::string& psData) const;
};

}  // namespace kmdta
