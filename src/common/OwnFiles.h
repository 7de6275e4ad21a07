// Files the add-on writes, created so that nobody else's file is written instead: a name
// someone planted in a folder we write to (a symbolic link to a file elsewhere, a file of
// another user) is refused, never followed. New files get the mode the umask gives.
#pragma once

#include <string>

namespace kmdta::ownfiles {

// Creates a new, empty file "<folder>/<prefix><6 random characters><suffix>" that did not
// exist before (O_EXCL, never through a link) and returns its name; empty, with errno set,
// when no such file can be created.
std::string CreateUnique(const std::string& folder, const std::string& prefix,
                         const std::string& suffix);

// Creates the new file `path` (O_EXCL, never through a link) and opens it for writing; a
// descriptor, or -1 with errno set (EEXIST when anything, also a link, is at the name).
int CreateNew(const std::string& path);

// Creates the new folder `path` (its parent must exist); false with errno set (EEXIST when
// anything, also a link, is at the name).
bool CreateNewFolder(const std::string& path);

enum class Open {
    Replace,  // an existing file must be ours (a regular file with one name); emptied
    Append,   // an existing file must be a regular file; written at its end
};
// Opens `path` for writing, creating it when missing; never follows a link at its name.
// A descriptor, or -1 with errno set (ELOOP for a link, EPERM for a file not ours).
int OpenForWriting(const std::string& path, Open mode);

// Why a new file cannot take the name `path` (a link or any file is there), as a German
// text naming it; empty when the name is free.
std::string NameTaken(const std::string& path);

// Renames `from` to `to` unless something (also a link) is already there; false with errno
// (EEXIST when the name was taken).
bool RenameNoReplace(const std::string& from, const std::string& to);

// The German text for the errno of a refused write of `path`.
std::string RefusalText(const std::string& path, int error);

}  // namespace kmdta::ownfiles
