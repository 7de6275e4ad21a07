// Exchange files withdrawn from the folder a user uploads from: when the entries of a run
// are put back into the list, the files of that run go into a folder whose name says they
// were withdrawn, so that only the next run's files can be uploaded.
#pragma once

#include <string>
#include <vector>

namespace kmdta {

class WithdrawnFiles {
public:
    struct File {
        std::string sName;     // in the exchange folder
        std::string sNewName;  // in the withdrawn folder, when empty the same name
    };

    // Moves each file from sFolder into sToFolder (created when missing), never over a file
    // there (a taken name gets " (2)", " (3)" ... before the extension) and never a link.
    // A file no longer in sFolder is noted, not an error. False, with the reason in `error`,
    // when a move failed; the files moved up to then are back in sFolder then.
    bool Withdraw(const std::string& sFolder, const std::string& sToFolder,
                  const std::vector<File>& files, std::string& error);
    // Puts the moved files back (the restore they belong to failed).
    void PutBack() noexcept;
    // What happened, for the user: which file went where, and which were no longer there.
    std::string Report() const;

private:
    struct Moved {
        std::string sFrom, sTo;
    };
    std::vector<Moved> moved_;
    std::vector<std::string> alreadyWithdrawn_;
    std::vector<std::string> missing_;
    std::string sFolder_, sToFolder_;
};

}  // namespace kmdta
