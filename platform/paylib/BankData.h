// Bank data by German bank code (BLZ): BIC and the bank's name and place.
//
// Files of a bank-data folder:
//   BLZ.DAT    the Bundesbank bank-code file as published (fixed width, 168 characters a
//              line, ISO 8859-1).
//   BIC.DAT    UTF-8 text, one line per bank code: BLZ, a tab, the BIC. Lines beginning
//              with "#" are comments.
//   BINFO.DAT  UTF-8 text, one line per bank code: BLZ, tab, name, tab, post code, tab,
//              town, tab, short name. Lines beginning with "#" are comments.
// BLZ.DAT gives everything; BIC.DAT and BINFO.DAT, when present, take precedence.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace paylib {

struct BankInfo {
    std::string bic;
    std::string name;
    std::string postCode;
    std::string town;
    std::string shortName;
};

// One record of the Bundesbank file; false when the line is none.
struct BundesbankRecord {
    std::string blz;
    bool main = false;  // "Merkmal" 1: the bank code's own record, not a branch
    BankInfo info;
};
bool ParseBundesbankLine(std::string_view line, BundesbankRecord& out);

class BankData {
public:
    // Reads the three files of folder; false when the folder or one of them is missing
    // (what could be read is kept). Loading the folder loaded last again reads nothing as
    // long as none of its files has changed (size, time of change, inode), even after Clear:
    // a run loads the same folder for each of its files.
    bool Load(const std::string& folder);
    // No bank is known until the next Load.
    void Clear() { active_ = false; }
    const BankInfo* Find(std::string_view blz) const;
    std::size_t Size() const { return active_ ? banks_.size() : 0; }

    // The bank code of a German IBAN; empty for any other.
    static std::string_view BlzOfIban(std::string_view normalisedIban);

private:
    bool LoadBundesbank(const std::string& path);
    bool LoadBic(const std::string& path);
    bool LoadInfo(const std::string& path);

    // What the last Load read: the folder, a stamp of its three files and its result.
    struct Source {
        std::string folder;
        std::string stamp;
        bool complete;
    };
    std::unordered_map<std::string, BankInfo> banks_;
    std::optional<Source> loadedFrom_;
    bool active_ = false;
};

// Writes BLZ.DAT (the valid records of source, unchanged), BIC.DAT and BINFO.DAT into
// folder. On failure error says why.
bool WriteBankDataFiles(const std::string& source, const std::string& folder, std::string& error);

}  // namespace paylib
