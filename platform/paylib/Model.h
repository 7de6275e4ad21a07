// What the library keeps of an exchange file until it is written: its groups with their
// counts and sums, and one record at a time, already checked and converted to the basic
// Latin set. The records themselves are put aside as they come (SpooledFile).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace paylib {

enum class Instrument { DirectDebit, Transfer };

// The message formats the library writes.
enum class PainFormat { Pain008_001_02, Pain008_001_08, Pain001_001_03, Pain001_001_09 };

struct PostalAddress {
    std::string country;   // ISO 3166 two letters
    std::string street;    // may be empty
    std::string postCode;  // may be empty
    std::string town;
};

// What changed of a direct debit's mandate since its last debit: the original values the
// debit carries as the amendment of its mandate. Empty texts did not change.
struct Amendment {
    std::string mandateId;   // the original mandate id
    std::string creditorId;  // the original creditor identifier
    std::string iban;        // the original account of the payer at the same bank
    bool otherBank = false;  // the payer moved to another bank ("SMNDA")
};

struct Record {
    std::string endToEndId;
    std::int64_t cents = 0;
    std::string name;
    std::string iban;
    std::string bic;  // may be empty: IBAN only
    bool bicFromBankData = false;
    std::string purpose;  // may be empty
    std::string mandateId;
    std::string mandateDate;  // yyyy-MM-dd
    // Only some parties have one.
    std::unique_ptr<PostalAddress> address;
    std::unique_ptr<Amendment> amendment;  // rare, as the address
};

struct Group {
    std::string pmtInfId;
    std::string initiatorName;
    std::string holder;
    std::string iban;
    std::string bic;
    std::string bankName;  // from the bank data, for the note
    std::string creditorId;
    std::string executionDate;       // yyyy-MM-dd
    std::string executionDateShown;  // dd.MM.yyyy
    std::string sequenceType;        // FRST, RCUR, OOFF, FNAL; empty for transfers
    std::string localInstrument;     // CORE, B2B; empty for transfers
    std::size_t count = 0;           // records
    std::int64_t cents = 0;
    // Where the group's transactions lie among those put aside: they come one group after the
    // other, as records are only ever added to the last group.
    std::uint64_t bodyBegin = 0, bodyEnd = 0;
};

struct SepaFile {
    std::string path;
    std::optional<Instrument> instrument;  // set by the first group
    PainFormat format = PainFormat::Pain008_001_08;
    std::string msgId;
    std::string creationTime;       // yyyy-MM-ddThh:mm:ss
    std::string creationTimeShown;  // dd.MM.yyyy hh:mm:ss
    std::vector<Group> groups;

    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& g : groups) n += g.count;
        return n;
    }
    std::int64_t Cents() const {
        std::int64_t c = 0;
        for (const auto& g : groups) c += g.cents;
        return c;
    }
};

}  // namespace paylib
