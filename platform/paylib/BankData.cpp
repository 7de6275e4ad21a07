/*
 * Loads bank data keyed by eight-digit bank code from three files, and writes all three files from
 * one fixed-width source. Every reader goes through ForEachLine, which hands each line without its
 * line ending to a lambda; fixed-width lines are cut into columns by ParseBundesbankLine, and
 * records sharing a code are combined by MergeRecord. Load reads the fixed-width file first and
 * the two tab-separated files after it, so their values overwrite. A stamp of all three files lets
 * Load skip reading when nothing changed.
 */
#include "paylib/BankData.h"

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "paylib/AtomicFile.h"
#include "paylib/Charset.h"

namespace paylib {
namespace {

// Columns of the Bundesbank record (0-based offset, length).
struct Column {
    std::size_t offset, length;
};
// The columns fit the 168 characters: kBic, the last one used, ends at 150, so Field's substr
// never starts past the end of a line that passed the length check.
constexpr Column kBlz{0, 8}, kMerkmal{8, 1}, kName{9, 58}, kPostCode{67, 5}, kTown{72, 35},
    kShortName{107, 27}, kBic{139, 11};
constexpr std::size_t kRecordLength = 168;

std::string Field(std::string_view line, Column c) {
    std::string_view v = line.substr(c.offset, c.length);
    const auto last = v.find_last_not_of(' ');
    // Trailing blanks pad each column; an all-blank column becomes empty.
    v = last == std::string_view::npos ? std::string_view{} : v.substr(0, last + 1);
    return Latin1ToUtf8(v);
}

std::string_view Chomp(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

bool IsBlz(std::string_view s) {
    if (s.size() != 8) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        // When no tab is left, tab - start is huge and substr takes the rest of the line; "a\tb\t"
        // gives "a", "b" and an empty last part.
        parts.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return parts;
}

// Calls f for every line of the file; false when it cannot be opened.
template <typename F>
bool ForEachLine(const std::string& path, F f) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) f(Chomp(line));
    return true;
}

// Several records share a bank code: the bank code's own record ("Merkmal" 1) names the
// bank; a branch record only lends its BIC when the own record has none.
template <typename Map>
void MergeRecord(Map& banks, const BundesbankRecord& r) {
    auto [it, inserted] = banks.try_emplace(r.blz, r.info);
    BankInfo& b = it->second;
    // When a branch arrives first it creates the entry; the own record then replaces name and
    // place but keeps the branch's BIC if its own is empty. In every other case only a missing BIC
    // is filled.
    if (!inserted && r.main) {
        std::string bic = b.bic;
        b = r.info;
        if (b.bic.empty()) b.bic = std::move(bic);
    } else if (b.bic.empty()) {
        b.bic = r.info.bic;
    }
}

// Size, time of last change (to the nanosecond) and inode of a file; "-" when it cannot be
// read.
std::string FileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + "/" + std::to_string(st.st_ino);
}

}  // namespace

bool ParseBundesbankLine(std::string_view line, BundesbankRecord& out) {
    line = Chomp(line);
    // A line of any other length is not a record and is skipped by the callers.
    if (line.size() != kRecordLength) return false;
    const std::string blz(line.substr(kBlz.offset, kBlz.length));
    if (!IsBlz(blz)) return false;
    out.blz = blz;
    out.main = line[kMerkmal.offset] == '1';
    out.info = {Field(line, kBic), Field(line, kName), Field(line, kPostCode), Field(line, kTown),
                Field(line, kShortName)};
    return true;
}

bool BankData::LoadBundesbank(const std::string& path) {
    return ForEachLine(path, [this](std::string_view line) {
        BundesbankRecord r;
        if (!ParseBundesbankLine(line, r)) return;
        MergeRecord(banks_, r);
    });
}

bool BankData::LoadBic(const std::string& path) {
    return ForEachLine(path, [this](std::string_view line) {
        if (line.empty() || line[0] == '#') return;
        const auto parts = SplitTabs(line);
        if (parts.size() < 2 || !IsBlz(parts[0]) || parts[1].empty()) return;
        banks_[std::string(parts[0])].bic = std::string(parts[1]);
    });
}

bool BankData::LoadInfo(const std::string& path) {
    return ForEachLine(path, [this](std::string_view line) {
        if (line.empty() || line[0] == '#') return;
        const auto parts = SplitTabs(line);
        if (parts.size() < 4 || !IsBlz(parts[0])) return;
        BankInfo& b = banks_[std::string(parts[0])];
        b.name = parts[1];
        b.postCode = parts[2];
        b.town = parts[3];
        if (parts.size() > 4) b.shortName = parts[4];
    });
}

bool BankData::Load(const std::string& folder) {
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    static constexpr const char* kFiles[] = {"BLZ.DAT", "BIC.DAT", "BINFO.DAT"};
    std::string stamp;
    // Each missing file adds "-", so the stamp also changes when a file appears or disappears.
    for (const char* name : kFiles) stamp += FileStamp(base + name) + ";";
    active_ = true;
    // Clear only resets active_, so the kept banks_ serve again when folder and stamp match, and
    // the cached result is returned rather than recomputed.
    if (loadedFrom_ && loadedFrom_->folder == base && loadedFrom_->stamp == stamp)
        return loadedFrom_->complete;
    banks_.clear();
    bool all = LoadBundesbank(base + kFiles[0]);
    // The Load call stands before && all so that a failed earlier file never stops the later files
    // from being read.
    all = LoadBic(base + kFiles[1]) && all;
    all = LoadInfo(base + kFiles[2]) && all;
    loadedFrom_ = Source{base, std::move(stamp), all};
    return all;
}

const BankInfo* BankData::Find(std::string_view blz) const {
    if (!active_) return nullptr;
    auto it = banks_.find(std::string(blz));
    return it == banks_.end() ? nullptr : &it->second;
}

std::string_view BankData::BlzOfIban(std::string_view iban) {
    // A German IBAN has 22 characters: "DE", two check digits, then the eight-digit bank code at
    // offset 4.
    if (iban.size() != 22 || iban.substr(0, 2) != "DE") return {};
    return iban.substr(4, 8);
}

bool WriteBankDataFiles(const std::string& source, const std::string& folder, std::string& error) {
    std::string blzDat;
    // Ordered by bank code for the written files.
    std::map<std::string, BankInfo> banks;
    std::size_t records = 0;
    const bool opened = ForEachLine(source, [&](std::string_view line) {
        BundesbankRecord r;
        if (!ParseBundesbankLine(line, r)) return;
        ++records;
        // The chomped line goes out with CRLF, whatever ending it had in source.
        blzDat.append(line);
        blzDat += "\r\n";
        MergeRecord(banks, r);
    });
    if (!opened) {
        error = "cannot read " + source;
        return false;
    }
    // A readable file with no valid record is refused before any file in folder is replaced.
    if (records == 0) {
        error = source + " holds no record of the Bundesbank bank-code file";
        return false;
    }
    std::ostringstream bic, info;
    bic << "# BLZ\tBIC\n";
    info << "# BLZ\tName\tPLZ\tOrt\tKurzbezeichnung\n";
    for (const auto& [blz, b] : banks) {
        if (!b.bic.empty()) bic << blz << '\t' << b.bic << '\n';
        info << blz << '\t' << b.name << '\t' << b.postCode << '\t' << b.town << '\t' << b.shortName
             << '\n';
    }
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // Each file is replaced on its own; when a later one fails, the ones before it stay written.
    for (const auto& [name, content] : {std::pair<std::string, std::string>{"BLZ.DAT", blzDat},
                                        {"BIC.DAT", bic.str()},
                                        {"BINFO.DAT", info.str()}}) {
        if (!WriteFileAtomically(base + name, content)) {
            error = "cannot write " + base + name;
            return false;
        }
    }
    return true;
}

}  // namespace paylib
