/*
 * Checks and converts the arguments of a group and of its records into the Group, Record and
 * Amendment values of the file, returning SEV_OK or the code of the first argument refused, with
 * why filled where more can be said. BuildGroup comes first and fixes the file's instrument.
 * BuildRecord then needs that instrument and the format. BuildAmendment compares against the
 * record's mandate id and IBAN, so it expects BuildRecord to have filled them. Bank data supplies
 * a missing BIC and checks a given one against the bank code of the IBAN. A refusal can leave
 * group or record partly filled.
 */
#include "paylib/Records.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

#include "paylib/Charset.h"
#include "paylib/Checks.h"
#include "sevDTA30.h"
#include "standards/Iban.h"
#include "standards/SepaCountries.h"

namespace paylib {
namespace {

// Field lengths of the SEPA rules.
constexpr std::size_t kNameLength = 70;
// Names, street, post code, town and address lines are cut to these lengths; a purpose over its
// limit is refused instead.
constexpr std::size_t kPurposeLength = 140;
constexpr std::size_t kStreetLength = 70;
constexpr std::size_t kPostCodeLength = 16;
constexpr std::size_t kTownLength = 35;
constexpr std::size_t kAddressLineLength = 70;

struct Sequence {
    std::int32_t value;
    const char* code;
};
// The group's sequence number picks the code by value; a number not listed leaves sequenceType
// empty and the group is refused.
constexpr Sequence kSequences[] = {{0, "FRST"}, {1, "RCUR"}, {2, "OOFF"}, {3, "FNAL"}};
// Indexed by the group's instrument number, 0 for CORE and 1 for B2B; the index is range-checked
// before use.
constexpr const char* kLocalInstruments[] = {"CORE", "B2B"};

// Converted, trimmed text cut to n characters; false when not representable.
bool Latin(std::string_view text, std::size_t n, std::string& out) {
    if (!ToSepaLatin(text, out)) return false;
    // Trimmed again after the cut, because the cut can end on a space: "Anna Berg" cut to 5 is
    // "Anna ", which becomes "Anna".
    out = CutTo(std::string(Trim(out)), n);
    out = std::string(Trim(out));
    return true;
}

std::string Upper(std::string_view text) {
    std::string out(Trim(text));
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The BIC of a German bank code from the bank data, when known and fit for the format.
std::string BicFromBankData(const BankData& banks, std::string_view iban, PainFormat format) {
    const auto blz = BankData::BlzOfIban(iban);
    // Without a bank code from the IBAN, or with one the bank data does not know, the result is an
    // empty BIC.
    if (blz.empty()) return {};
    const BankInfo* b = banks.Find(blz);
    if (!b) return {};
    std::string bic = NormalisedBic(b->bic);
    // A known BIC the format cannot carry is dropped, not refused, so the party simply goes
    // without one.
    return IsValidBic(bic, format) ? bic : std::string();
}

// The codes of one side's refusals: the group's own account or a record's party.
struct AccountCodes {
    // Each side has its own four codes, so the same checks report either as a group error or as a
    // record error.
    std::int32_t iban, notSepa, bic, bicRequired;
};
constexpr AccountCodes kGroupCodes{SEV_INIT_IBAN, SEV_INIT_NOT_SEPA, SEV_INIT_BIC,
                                   SEV_INIT_BIC_REQUIRED};
constexpr AccountCodes kRecordCodes{SEV_REC_IBAN, SEV_REC_NOT_SEPA, SEV_REC_BIC,
                                    SEV_REC_BIC_REQUIRED};

// 0 for an IBAN a SEPA payment may carry, else the code and why.
std::int32_t CheckAccountIban(std::string_view iban, const AccountCodes& codes, std::string& why) {
    using standards::IbanFault;
    // Taken before the check so the messages can name the country.
    const std::string country(iban.substr(0, 2));
    switch (standards::CheckIban(iban)) {
        case IbanFault::None:
            return SEV_OK;
        case IbanFault::NotSepa:
            why = country + " gehört nicht dazu";
            return codes.notSepa;
        case IbanFault::NoIban:
            why = country + " hat keine eigene IBAN";
            return codes.iban;
        case IbanFault::Bban:
            why = "die Kontonummer passt nicht zum Aufbau einer IBAN aus " + country;
            return codes.iban;
        case IbanFault::Form:
        case IbanFault::Length:
        case IbanFault::CheckDigits:
            // Faults of form, length and check digits get the plain IBAN code, and why is left as
            // the caller cleared it.
            break;
    }
    return codes.iban;
}

// A BIC as given, or from the bank data when none is given; 0 or the code why not: a BIC
// that is invalid or that the format cannot carry, or for a German IBAN one of another
// institution than the bank data names for its bank code (another branch of the same
// institution, the same first eight characters, is fine; an unknown bank code is not
// compared).
std::int32_t ResolveBic(std::string_view given, std::string_view iban, const BankData& banks,
                        PainFormat format, const AccountCodes& codes, std::string& bic,
                        bool& fromBankData, std::string& why) {
    bic = NormalisedBic(given);
    fromBankData = false;
    // A missing BIC is never a refusal: it is taken from the bank data when possible, else it
    // stays empty.
    if (bic.empty()) {
        bic = BicFromBankData(banks, iban, format);
        fromBankData = !bic.empty();
        return SEV_OK;
    }
    if (!IsValidBic(bic, format)) return codes.bic;
    const auto blz = BankData::BlzOfIban(iban);
    if (const BankInfo* b = blz.empty() ? nullptr : banks.Find(blz)) {
        const std::string known = NormalisedBic(b->bic);
        // Only the first eight characters are compared, so "AAAADEFFXXX" given for a bank code
        // known as "AAAADEFF123" passes; a known BIC shorter than eight characters is not
        // compared.
        if (known.size() >= 8 && known.compare(0, 8, bic, 0, 8) != 0) {
            why = "für die Bankleitzahl " + std::string(blz) + " ist " + known + " hinterlegt";
            return codes.bic;
        }
    }
    return SEV_OK;
}

// A party without BIC whose account or address lies in a SEPA country outside the EEA:
// its payment needs the BIC.
std::int32_t CheckBicRequired(std::string_view bic, std::string_view iban,
                              std::string_view addressCountry, const AccountCodes& codes,
                              std::string& why) {
    // A given or derived BIC settles it. Otherwise the IBAN's country is checked first, then the
    // address country, and why names whichever one needs the BIC.
    if (!bic.empty()) return SEV_OK;
    if (standards::NeedsBic(iban.substr(0, 2))) {
        why = "Konto in " + std::string(iban.substr(0, 2));
        return codes.bicRequired;
    }
    if (standards::NeedsBic(addressCountry)) {
        why = "Anschrift in " + std::string(addressCountry);
        return codes.bicRequired;
    }
    return SEV_OK;
}

bool HasDigit(std::string_view s) {
    for (char c : s)
        if (c >= '0' && c <= '9') return true;
    return false;
}

// Only ASCII capitals count, so "CJ" qualifies and "Cj" does not.
bool IsShortCapitals(std::string_view s) {
    if (s.empty() || s.size() > 3) return false;
    for (char c : s)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

// Called on upper-cased text, so a country given as "at" is accepted.
bool IsCountryCode(std::string_view s) {
    return s.size() == 2 && s[0] >= 'A' && s[0] <= 'Z' && s[1] >= 'A' && s[1] <= 'Z';
}

// The address for a record, or the code why the record is refused. An address is kept
// only with a town and a two-letter country; a party outside the EEA (by its address or
// by its IBAN) must have one.
std::int32_t BuildAddress(const PendingAddress& in, std::string_view iban,
                          std::unique_ptr<PostalAddress>& out) {
    // Reset first, so a refused or incomplete address leaves the record without one.
    out.reset();
    const std::string country = Upper(in.country);
    // An empty country passes here; only a malformed one is refused.
    if (!country.empty() && !IsCountryCode(country)) return SEV_REC_COUNTRY;
    PostalAddress a;
    a.country = country;
    std::string line2, postCode, town;
    // A field that cannot be converted refuses the record with the same code as an unconvertible
    // name.
    if (!Latin(in.line1, kStreetLength, a.street) || !Latin(in.line2, kAddressLineLength, line2) ||
        !Latin(in.postCode, kPostCodeLength, postCode) || !Latin(in.town, kTownLength, town))
        return SEV_REC_NAME;
    // Separate post code and town fields win; the second line is split only when both are empty.
    if (!postCode.empty() || !town.empty()) {
        a.postCode = postCode;
        a.town = town;
    } else {
        SplitPostCodeAndTown(line2, a.postCode, a.town);
    }
    const bool complete = !a.country.empty() && !a.town.empty();
    // Example: a record with no town and an IBAN from a country outside the EEA is refused, while
    // inside the EEA the incomplete address is just dropped, street included.
    const bool outsideEea = (!a.country.empty() && !standards::IsInEea(a.country)) ||
                            (iban.size() >= 2 && !standards::IsInEea(iban.substr(0, 2)));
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
    // Runs of spaces are skipped, so "1010  Wien" still yields two words.
    for (std::size_t pos = 0; pos < line.size();) {
        const auto start = line.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) break;
        const auto stop = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, stop - start));
        pos = stop;
    }
    std::size_t n = 0;
    // Example: "75001" gives post code "75001" and an empty town.
    if (words.size() == 1 && HasDigit(words[0])) {
        n = 1;
    } else if (words.size() >= 2 && HasDigit(words[0])) {
        n = 1;
        // Requiring a third word keeps the last word for the town: "1015 CJ Amsterdam" gives "1015
        // CJ" and "Amsterdam", while "1015 CJ" gives post code "1015" and town "CJ".
        if (words.size() >= 3 && (HasDigit(words[1]) || IsShortCapitals(words[1]))) n = 2;
    }
    std::string code;
    for (std::size_t i = 0; i < n; ++i) code += (i ? " " : "") + std::string(words[i]);
    // A code too long for the post code field is not taken as one; the whole line becomes the
    // town.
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
                        std::optional<Instrument>& instrument, Group& g, std::string& why) {
    why.clear();
    const std::string type = Upper(in.type);
    // Input is trimmed and upper-cased first, so "l" selects direct debits and "g" credit
    // transfers.
    if (type != "L" && type != "G") return SEV_INIT_TYPE;
    const Instrument kind = type == "L" ? Instrument::DirectDebit : Instrument::Transfer;
    // A file holds one kind of payment; a later group of the other kind is refused.
    if (instrument && *instrument != kind) return SEV_INIT_TYPE;
    const bool debits = kind == Instrument::DirectDebit;

    if (!Latin(in.initiatorName, kNameLength, g.initiatorName) ||
        !Latin(in.accountHolder, kNameLength, g.holder))
        return SEV_INIT_NAME;
    // Each name falls back on the other, so the group is refused only when both are empty.
    if (g.holder.empty()) g.holder = g.initiatorName;
    if (g.initiatorName.empty()) g.initiatorName = g.holder;
    if (g.holder.empty()) return SEV_INIT_NAME;

    g.iban = NormalisedIban(in.iban);
    if (auto rc = CheckAccountIban(g.iban, kGroupCodes, why)) return rc;
    bool fromBankData = false;
    if (auto rc = ResolveBic(in.bic, g.iban, banks, formats.For(kind), kGroupCodes, g.bic,
                             fromBankData, why))
        return rc;
    // The group has no address, so only its IBAN's country can make a BIC necessary.
    if (auto rc = CheckBicRequired(g.bic, g.iban, {}, kGroupCodes, why)) return rc;
    // The bank name is set only when the bank data knows the code; otherwise it keeps its earlier
    // value.
    if (const BankInfo* b = banks.Find(BankData::BlzOfIban(g.iban))) g.bankName = b->name;

    const std::string_view reference = Trim(in.reference);
    // An empty reference passes and leaves pmtInfId empty.
    if (!reference.empty() && !IsValidSepaId(reference)) return SEV_INIT_REFERENCE;
    g.pmtInfId = reference;

    const auto date = IsoDate(in.executionDate);
    if (!date) return SEV_INIT_DATE;
    g.executionDate = *date;
    // The trimmed input is kept beside the converted date.
    g.executionDateShown = std::string(Trim(in.executionDate));

    if (debits) {
        if (in.instrument < 0 || in.instrument >= static_cast<int>(std::size(kLocalInstruments)))
            return SEV_INIT_TYPE;
        g.localInstrument = kLocalInstruments[in.instrument];
        g.sequenceType.clear();
        for (const auto& s : kSequences)
            if (s.value == in.sequence) g.sequenceType = s.code;
        if (g.sequenceType.empty()) return SEV_INIT_SEQUENCE;
        g.creditorId = NormalisedCreditorId(in.creditorId);
        if (!IsValidCreditorId(g.creditorId)) return SEV_INIT_CREDITOR_ID;
    } else {
        // Transfers take no local instrument or sequence, so both numbers must be zero.
        if (in.instrument != 0) return SEV_INIT_TYPE;
        if (in.sequence != 0) return SEV_INIT_SEQUENCE;
    }
    // Set only after every check has passed, so a refused first group does not fix the file's
    // kind.
    instrument = kind;
    return SEV_OK;
}

std::int32_t BuildRecord(const RecordInput& in, Instrument instrument, PainFormat format,
                         const PendingAddress& address, const BankData& banks, Record& r,
                         std::string& why) {
    why.clear();
    const std::string_view endToEnd = Trim(in.endToEndId);
    // An empty end-to-end id becomes "NOTPROVIDED"; a given one must be a valid SEPA id.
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
    if (auto rc = CheckAccountIban(r.iban, kRecordCodes, why)) return rc;
    if (auto rc =
            ResolveBic(in.bic, r.iban, banks, format, kRecordCodes, r.bic, r.bicFromBankData, why))
        return rc;
    // Upper-cased here because BuildAddress upper-cases the country only later.
    if (auto rc = CheckBicRequired(r.bic, r.iban, Upper(address.country), kRecordCodes, why))
        return rc;

    if (!ToSepaLatin(in.purpose, r.purpose)) return SEV_REC_PURPOSE;
    r.purpose = std::string(Trim(r.purpose));
    // Unlike names, the purpose is not cut: over 140 characters after conversion and trimming, the
    // record is refused.
    if (r.purpose.size() > kPurposeLength) return SEV_REC_PURPOSE;

    // Cleared first so a reused record of a transfer carries no mandate data.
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

std::int32_t BuildAmendment(const PendingAmendment& in, const Group& group, Record& r,
                            std::string& why) {
    r.amendment.reset();
    if (in.Empty()) return SEV_OK;
    // Only debit groups get a sequence type, so an empty one marks a transfer group.
    if (group.sequenceType.empty()) {
        why = "eine \u00dcberweisung hat kein Mandat";
        return SEV_REC_AMENDMENT;
    }
    Amendment a;
    const std::string_view mandateId = Trim(in.mandateId);
    // An original mandate id equal to the record's is no change and is left out unchecked.
    if (!mandateId.empty() && mandateId != r.mandateId) {
        if (!IsValidSepaId(mandateId)) {
            why = "die fr\u00fchere Mandatsreferenz ist ung\u00fcltig";
            return SEV_REC_AMENDMENT;
        }
        a.mandateId = mandateId;
    }
    if (!Trim(in.creditorId).empty()) {
        const std::string creditorId = NormalisedCreditorId(in.creditorId);
        if (!IsValidCreditorId(creditorId)) {
            why = "die fr\u00fchere Gl\u00e4ubiger-ID ist ung\u00fcltig";
            return SEV_REC_AMENDMENT;
        }
        // The original creditor id is validated even when it equals the group's, and is then
        // dropped.
        if (creditorId != group.creditorId) a.creditorId = creditorId;
    }
    const std::string agent = Upper(in.debtorAgent);
    if (!agent.empty() && agent != "SMNDA") {
        why = "als fr\u00fchere Bank des Zahlungspflichtigen ist nur SMNDA m\u00f6glich";
        return SEV_REC_AMENDMENT;
    }
    // A non-empty agent can only be "SMNDA" at this point.
    a.otherBank = !agent.empty();
    if (a.otherBank && group.sequenceType != "FRST") {
        why = "nach einem Bankwechsel (SMNDA) ist die Lastschrift eine Erstlastschrift (FRST)";
        return SEV_REC_AMENDMENT;
    }
    if (!Trim(in.iban).empty()) {
        const std::string iban = NormalisedIban(in.iban);
        if (standards::CheckIban(iban) != standards::IbanFault::None) {
            why = "die fr\u00fchere IBAN ist ung\u00fcltig";
            return SEV_REC_AMENDMENT;
        }
        // After a change of bank the original IBAN is left out even when it differs.
        if (iban != r.iban && !a.otherBank) a.iban = iban;
    }
    // An amendment is attached only when something changed; an original IBAN equal to the record's
    // alone gives none.
    if (!a.mandateId.empty() || !a.creditorId.empty() || !a.iban.empty() || a.otherBank)
        r.amendment = std::make_unique<Amendment>(std::move(a));
    return SEV_OK;
}

}  // namespace paylib
