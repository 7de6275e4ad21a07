// The payments already in the debit list or the archive, looked up one at a time in the
// database by their indexes on the payment key (Zahlungsschluessel) and the duplicate-check
// key (DupCheck), with statements prepared once. A collection asks inside its write
// transaction, so an entry it stored itself a moment before is found as well. Memory does not
// grow with the list or the archive: only an entry stored without a payment key (by an
// earlier version or another program) costs a hash of the key its fields give and its row id.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/Host.h"

namespace hostdb {
class Connection;
class Statement;
struct TableDef;
}  // namespace hostdb

namespace hostdb::collect {

// What is already there of a payment: the entry that has it.
struct Existing {
    std::string payer;
    std::string amount;  // "12,50"
    bool transmitted = false;
};

class KnownPayments {
public:
    // Raises host::AutomationError when the database has no list or no archive.
    explicit KnownPayments(host::Database& db);

    // The entry whose payment key or duplicate-check key is key, else the one whose payment
    // key or duplicate-check key is dupCheck; an entry of the list before one of the archive,
    // the one stored first before later ones. An entry stored without a payment key counts
    // with the key its own fields give, when it has a due date.
    std::optional<Existing> Find(const std::string& key, const std::string& dupCheck);

private:
    struct Source {
        std::shared_ptr<const TableDef> def;
        bool transmitted = false;
        // Prepared once, kept by the connection: both key fields, each for either text, and
        // the fields a payment key is made of of one entry by its row id.
        Statement* probe = nullptr;
        Statement* legacyRow = nullptr;
        std::string legacy;  // "SELECT rid, <the fields a payment key is made of> FROM ..."
        // The entries without a payment key, each as 32 bits of the hash of the key of its
        // fields (high) and its row id (low) in one number, so that a million take 8 MB;
        // sorted. Row ids beyond 32 bits (SQLite gives them out after four billion rows) are
        // kept whole beside them.
        std::vector<std::uint64_t> legacyKeys;
        std::vector<std::pair<std::uint32_t, std::int64_t>> wideLegacyKeys;
    };
    // The first entry by row id for each of the two texts.
    struct Match {
        std::optional<std::int64_t> rid[2];
        Existing entry[2];
    };
    void ReadLegacy(Source& s);
    void Probe(Source& s, const std::string (&texts)[2], Match& m);

    Connection& conn_;
    std::vector<Source> sources_;  // the list, then the archive
};

}  // namespace hostdb::collect
