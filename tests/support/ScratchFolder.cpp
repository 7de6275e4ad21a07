#include "support/ScratchFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace kmdta::test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(std::string_view purpose) {
    std::string pattern =
        (fs::temp_directory_path() / ("kmdta-" + std::string(purpose) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // Folders a test took the rights from are given them back first, so that their
    // contents can go; the iterator enters a folder only after it was handed out here.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        ec.clear();
    }
    fs::remove_all(path_, ec);
}

}  // namespace kmdta::test
