// What the collection step takes from the returns table (hostdb/ReturnsTable.h): mandates
// that ended with a return, and returned payments waiting to be collected again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/Host.h"

namespace hostdb::collect {

// A mandate reference as a key: blanks removed, letters folded. A reference is unique per
// creditor, so it names the mandate whatever record holds it.
std::string MandateKey(std::string_view reference);

// A return of a source record that was not collected again yet.
struct OpenReturn {
    std::string oid;  // of the return's row
    host::Currency charges;
    std::string grund;  // the reason code
};

class Returned {
public:
    // Reads the returns table when the database has one.
    explicit Returned(host::Database& db);

    // Why a debit under this mandate reference may not be collected, or none.
    std::optional<std::string> MandateEnded(std::string_view reference) const;
    // The open returns of a source record.
    const std::vector<OpenReturn>* Open(std::string_view table, const std::string& oid) const;
    // Notes that the returns of a source record were collected again for a due date.
    void MarkCollected(std::string_view table, const std::string& oid, const host::Date& due);

private:
    host::Database& db_;
    std::unordered_map<std::string, std::string> ended_;             // mandate key -> reason
    std::unordered_map<std::string, std::vector<OpenReturn>> open_;  // table|oid
};

// Whether the bank's charges of a return are collected with the re-collection.
bool CollectCharges(host::Database& db);

}  // namespace hostdb::collect
