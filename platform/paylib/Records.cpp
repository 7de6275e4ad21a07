#include "paylib/Records.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

#include "paylib/Charset.h"
#include "paylib/Checks.h"
#include "paylib/Eea.h"
#include "sevDTA30.h"

namespace paylib {
namespace {

// Field lengths of the SEPA rules.
constexpr std::size_t kNameLength = 70;
constexpr std::size_t kPurposeLength = 140;
constexpr std::size_t kStreetLength = 70;
constexpr std::size_t kPostCodeLength = 16;
constexpr std::size_t kTownLength = 35;
constexpr std::size_t kAddressLineLength = 70;

struct Sequence {
    std::int32_t value;
    const char* code;
};
constexpr Sequence kSequences[] = {{0, "FRST"}, {1, "RCUR"}, {2, "OOFF"}, {3, "FNAL"}};
constexpr const char* kLocalInstruments[] = {"CORE", "B2B"};

// Converted, trimmed text cut to n characters; false when not representable.
bool Latin(std::string_view text, std::size_t n, std::string& out) {
    if (!ToSepaLatin(text, out)) return false;
    out = CutTo(std::string(Trim(out)), n);
    out = std::string(Trim(out));
    return true;
}

std::string Upper(std::string_view text) {
    std::string out(Trim(text));
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The BIC of a German bank code from the bank data, when known and fit for the format.
std::string BicFromBankData(const BankData& banks, std::string_view iban, PainFormat format) {
    const auto blz = BankData::BlzOfIban(iban);
    if (blz.empty()) return {};
    const BankInfo* b = banks.Find(blz);
    if (!b) return {};
    std::string bic = NormalisedBic(b->bic);
    return IsValidBic(bic, format) ? bic : std::string();
}

// A BIC as given, or from the bank data when none is given; false for one that is invalid
// or that the format cannot carry.
bool ResolveBic(std::string_view given, std::string_view iban, const BankData& banks,
                PainFormat format, std::string& bic, bool& fromBankData) {
    bic = NormalisedBic(given);
    fromBankData = false;
    if (!bic.empty()) return IsValidBic(bic, format);
    bic = BicFromBankData(banks, iban, format);
    fromBankData = !bic.empty();
    return true;
}

bool HasDigit(std::string_view s) {
    for (char c : s)
        if (c >= '0' && c <= '9') return true;
    return false;
}

bool IsShortCapitals(std::string_view s) {
    if (s.empty() || s.size() > 3) return false;
    for (char c : s)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

bool IsCountryCode(std::string_view s) {
    return s.size() == 2 && s[0] >= 'A' && s[0] <= 'Z' && s[1] >= 'A' && s[1] <= 'Z';
}

// The address for a record, or the code why the record is refused. An address is kept
// only with a town and a two-letter country; a party outside the EEA (by its address or
// by its IBAN) must have one.
std::int32_t BuildAddress(const PendingAddress& in, std::string_view iban,
                          std::unique_ptr<PostalAddress>& out) {
    out.reset();
    const std::string country = Upper(in.country);
    if (!country.empty() && !IsCountryCode(country)) return SEV_REC_COUNTRY;
    PostalAddress a;
    a.country = country;
    std::string line2, postCode, town;
    if (!Latin(in.line1, kStreetLength, a.street) || !Latin(in.line2, kAddressLineLength, line2) ||
        !Latin(in.postCode, kPostCodeLength, postCode) || !Latin(in.town, kTownLength, town))
        return SEV_REC_NAME;
    if (!postCode.empty() || !town.empty()) {
        a.postCode = postCode;
        a.town = town;
    } else {
        SplitPostCodeAndTown(line2, a.postCode, a.town);
    }
    const bool complete = !a.country.empty() && !a.town.empty();
    const bool outsideEea = (!a.country.empty() && !IsInEea(a.country)) ||
                            (iban.size() >= 2 && !IsInEea(iban.substr(0, 2)));
    if (complete)
        out = std::make_unique<PostalAddress>(std::move(a));
    else if (outsideEea)
        return SEV_REC_ADDRESS;
    return SEV_OK;
}

}  // namespace

// The post code is the leading word with a digit, together
// with a second word that holds a digit ("SW1A 1AA London", "D02 X285 Dublin") or is one
// to three capitals ("1015 CJ Amsterdam"); the rest is the town. Without such a word the
// whole line is the town; the last word always belongs to the town.
void SplitPostCodeAndTown(std::string_view line, std::string& postCode, std::string& town) {
    std::vector<std::string_view> words;
    for (std::size_t pos = 0; pos < line.size();) {
        const auto start = line.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) break;
        const auto stop = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, stop - start));
        pos = stop;
    }
    std::size_t n = 0;
    if (words.size() == 1 && HasDigit(words[0])) {
        n = 1;
    } else if (words.size() >= 2 && HasDigit(words[0])) {
        n = 1;
        if (words.size() >= 3 && (HasDigit(words[1]) || IsShortCapitals(words[1]))) n = 2;
    }
    std::string code;
    for (std::size_t i = 0; i < n; ++i) code += (i ? " " : "") + std::string(words[i]);
    if (code.size() > kPostCodeLength) {
        n = 0;
        code.clear();
    }
    std::string rest;
    for (std::size_t i = n; i < words.size(); ++i)
        rest += (i > n ? " " : "") + std::string(words[i]);
    postCode = code;
    town = CutTo(rest, kTownLength);
}

std::int32_t BuildGroup(const GroupInput& in, const BankData& banks, const Formats& formats,
                        std::optional<Instrument>& instrument, Group& g) {
    const std::string type = Upper(in.type);
    if (type != "L" && type != "G") return SEV_INIT_TYPE;
    const Instrument kind = type == "L" ? Instrument::DirectDebit : Instrument::Transfer;
    if (instrument && *instrument != kind) return SEV_INIT_TYPE;
    const bool debits = kind == Instrument::DirectDebit;

    if (!Latin(in.initiatorName, kNameLength, g.initiatorName) ||
        !Latin(in.accountHolder, kNameLength, g.holder))
        return SEV_INIT_NAME;
    if (g.holder.empty()) g.holder = g.initiatorName;
    if (g.initiatorName.empty()) g.initiatorName = g.holder;
    if (g.holder.empty()) return SEV_INIT_NAME;

    g.iban = NormalisedIban(in.iban);
    if (!IsValidIban(g.iban)) return SEV_INIT_IBAN;
    bool fromBankData = false;
    if (!ResolveBic(in.bic, g.iban, banks, formats.For(kind), g.bic, fromBankData))
        return SEV_INIT_BIC;
    if (const BankInfo* b = banks.Find(BankData::BlzOfIban(g.iban))) g.bankName = b->name;

    const std::string_view reference = Trim(in.reference);
    if (!reference.empty() && !IsValidSepaId(reference)) return SEV_INIT_REFERENCE;
    g.pmtInfId = reference;

    const auto date = IsoDate(in.executionDate);
    if (!date) return SEV_INIT_DATE;
    g.executionDate = *date;
    g.executionDateShown = std::string(Trim(in.executionDate));

    if (debits) {
        if (in.instrument < 0 || in.instrument >= static_cast<int>(std::size(kLocalInstruments)))
            return SEV_INIT_TYPE;
        g.localInstrument = kLocalInstruments[in.instrument];
        g.sequenceType.clear();
        for (const auto& s : kSequences)
            if (s.value == in.sequence) g.sequenceType = s.code;
        if (g.sequenceType.empty()) return SEV_INIT_SEQUENCE;
        g.creditorId = Upper(in.creditorId);
        if (!IsValidCreditorId(g.creditorId)) return SEV_INIT_CREDITOR_ID;
    } else {
        if (in.instrument != 0) return SEV_INIT_TYPE;
        if (in.sequence != 0) return SEV_INIT_SEQUENCE;
    }
    instrument = kind;
    return SEV_OK;
}

std::int32_t BuildRecord(const RecordInput& in, Instrument instrument, PainFormat format,
                         const PendingAddress& address, const BankData& banks, Record& r) {
    const std::string_view endToEnd = Trim(in.endToEndId);
    if (endToEnd.empty()) {
        r.endToEndId = "NOTPROVIDED";
    } else if (IsValidSepaId(endToEnd)) {
        r.endToEndId = endToEnd;
    } else {
        return SEV_REC_END_TO_END_ID;
    }

    const auto cents = AmountInCents(in.amount);
    if (!cents) return SEV_REC_AMOUNT;
    r.cents = *cents;

    if (!Latin(in.name, kNameLength, r.name) || r.name.empty()) return SEV_REC_NAME;

    r.iban = NormalisedIban(in.iban);
    if (!IsValidIban(r.iban)) return SEV_REC_IBAN;
    if (!ResolveBic(in.bic, r.iban, banks, format, r.bic, r.bicFromBankData)) return SEV_REC_BIC;

    if (!ToSepaLatin(in.purpose, r.purpose)) return SEV_REC_PURPOSE;
    r.purpose = std::string(Trim(r.purpose));
    if (r.purpose.size() > kPurposeLength) return SEV_REC_PURPOSE;

    r.mandateId.clear();
    r.mandateDate.clear();
    if (instrument == Instrument::DirectDebit) {
        r.mandateId = Trim(in.mandateId);
        if (!IsValidSepaId(r.mandateId)) return SEV_REC_MANDATE;
        const auto date = IsoDate(in.mandateDate);
        if (!date) return SEV_REC_MANDATE;
        r.mandateDate = *date;
    }

    if (auto rc = BuildAddress(address, r.iban, r.address)) return rc;
    return SEV_OK;
}

}  // namespace paylib
