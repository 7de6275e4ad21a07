// The exported functions: library state, file handles and the order of calls. The work
// itself is done by Records (checks), PainWriter (XML) and HtmlNote (note).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>

#include "paylib/AtomicFile.h"
#include "paylib/BankData.h"
#include "paylib/HtmlNote.h"
#include "paylib/InitString.h"
#include "paylib/Model.h"
#include "paylib/PainWriter.h"
#include "paylib/Records.h"
#include "paylib/SpooledFile.h"
#include "sevDTA30.h"

namespace paylib {
namespace {

// spooled is declared before data, so the reference binds to an object that is already
// constructed. ended blocks further groups, records and a second end; written is set only when
// FileEnd wrote and committed the whole file.
struct OpenFile {
    SpooledFile spooled;
    SepaFile& data = spooled.Data();
    AtomicFile out;
    bool ended = false;
    bool written = false;
};

// One state per process behind one mutex. Address and amendment properties wait for the next
// record, note extras for the next export, and lastClosed keeps the last fully written file for
// ExportHTML.
struct State {
    std::mutex mutex;
    bool initialised = false;
    std::int32_t initValue = 0;
    Formats formats;
    BankData banks;
    PendingAddress address;
    PendingAmendment amendment;
    NoteExtras note;
    std::string lastRefusal;
    std::map<std::int32_t, std::unique_ptr<OpenFile>> files;
    // Handles start at 1 because Find treats anything below 1 as no handle; after INT32_MAX they
    // wrap back to 1.
    std::int32_t nextHandle = 1;
    std::unique_ptr<SpooledFile> lastClosed;
    std::mt19937_64 random{std::random_device{}()};
};

// A function-local static, constructed on the first call of any export.
State& S() {
    static State state;
    return state;
}

// A null pointer becomes an empty view, so callers need no null checks.
std::string_view Arg(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// Paths may come with "\" as separator; the file system knows only "/".
std::string PathArg(const char* s) {
    std::string path(Arg(s));
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string TimeText(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    // Both formats used here produce 19 characters or fewer, which fits the 32-byte buffer.
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// Message id: time to the second and 48 random bits, only letters, digits and "-".
std::string NewMessageId(State& s) {
    // Masking to 48 bits leaves at most 12 hex digits, zero-padded to 12, so the id is always 1 +
    // 14 + 1 + 12 = 28 characters.
    char random[16];
    std::snprintf(random, sizeof random, "%012llX",
                  static_cast<unsigned long long>(s.random() & 0xFFFFFFFFFFFFULL));
    return "M" + TimeText("%Y%m%d%H%M%S") + "-" + random;
}

// The open file of a handle, or the result code why there is none.
std::int32_t Find(State& s, std::int32_t handle, OpenFile*& file) {
    // Handle 0 or negative gives SEV_NO_HANDLE, and an unknown positive handle gives
    // SEV_INVALID_HANDLE; file is set only on SEV_OK.
    if (handle < 1) return SEV_NO_HANDLE;
    auto it = s.files.find(handle);
    if (it == s.files.end()) return SEV_INVALID_HANDLE;
    file = it->second.get();
    return SEV_OK;
}

// Runs body under the lock when the library is initialised; an exception that escapes
// (memory exhausted) becomes failure.
template <typename Body>
std::int32_t Guarded(std::int32_t failure, Body body) {
    // Every export except Init and LastRefusal goes through here, so they all share the lock and
    // the initialisation check.
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.initialised) return SEV_NOT_INITIALISED;
    try {
        return body(s);
    } catch (...) {
        return failure;
    }
}

}  // namespace
}  // namespace paylib

using namespace paylib;

extern "C" {

int32_t sevDTA_Init(const char* init) {
    // Calling it again while initialised keeps the same initValue; the first call after Close
    // advances it through 1..1000000, so 1000000 becomes 1. An unparsable string returns
    // SEV_NOT_INITIALISED and leaves the formats and pending properties unchanged. Open files are
    // left untouched.
    State& s = S();
    std::lock_guard lock(s.mutex);
    try {
        const auto formats = ParseInitString(Arg(init));
        if (!formats) return SEV_NOT_INITIALISED;
        s.formats = *formats;
        s.address = {};
        s.amendment = {};
        if (!s.initialised) {
            s.initialised = true;
            s.initValue = s.initValue % 1000000 + 1;
        }
        return s.initValue;
    } catch (...) {
        return SEV_NOT_INITIALISED;
    }
}

int32_t sevDTA_BLZSetPath(const char* folder) {
    return Guarded(SEV_NO_BANK_DATA, [&](State& s) {
        return s.banks.Load(PathArg(folder)) ? SEV_OK : SEV_NO_BANK_DATA;
    });
}

// Returns 0 on failure rather than a result code; the output file and the spool are both opened
// for the same path.
int32_t sevSEPA_CreateFile(const char* file, int32_t /*flags: -1, no others yet*/) {
    return Guarded(0, [&](State& s) -> std::int32_t {
        auto f = std::make_unique<OpenFile>();
        const std::string path = PathArg(file);
        if (!f->out.Open(path) || !f->spooled.Open(path)) return 0;
        f->data.msgId = NewMessageId(s);
        const std::int32_t handle = s.nextHandle;
        s.nextHandle = s.nextHandle == INT32_MAX ? 1 : s.nextHandle + 1;
        s.files[handle] = std::move(f);
        return handle;
    });
}

int32_t sevSEPA_FileInit(int32_t handle, const char* type, const char* initiatorName,
                         const char* accountHolder, const char* iban, const char* bic,
                         const char* reference, const char* executionDate, int32_t instrument,
                         int32_t sequence, const char* creditorId) {
    return Guarded(SEV_WRITE_FAILED, [&](State& s) -> std::int32_t {
        s.lastRefusal.clear();
        OpenFile* f = nullptr;
        if (auto rc = Find(s, handle, f)) return rc;
        if (f->ended) return SEV_FILE_ENDED;
        Group g;
        // kind starts as the file's instrument, if it has one, and BuildGroup may set it; it is
        // stored on the file only for the first group, which also fixes the format.
        std::optional<Instrument> kind = f->data.instrument;
        const GroupInput in{Arg(type), Arg(initiatorName), Arg(accountHolder), Arg(iban),
                            Arg(bic),  Arg(reference),     Arg(executionDate), instrument,
                            sequence,  Arg(creditorId)};
        if (auto rc = BuildGroup(in, s.banks, s.formats, kind, g, s.lastRefusal)) return rc;
        if (g.pmtInfId.empty()) {
            // The generated id is the 28-character message id, "-P" and the group number, so up to
            // 99999 groups fit in 35 characters; group 100000 gives 36 and is refused.
            g.pmtInfId = f->data.msgId + "-P" + std::to_string(f->data.groups.size() + 1);
            if (g.pmtInfId.size() > 35) return SEV_INIT_REFERENCE;
        }
        // A payment information id already used in this file is refused.
        for (const auto& other : f->data.groups)
            if (other.pmtInfId == g.pmtInfId) return SEV_INIT_REFERENCE;
        if (!f->data.instrument) {
            f->data.instrument = kind;
            f->data.format = s.formats.For(*kind);
        }
        f->data.groups.push_back(std::move(g));
        return SEV_OK;
    });
}

int32_t sevSEPA_SetProperty(const char* name, const char* value) {
    return Guarded(SEV_UNKNOWN_PROPERTY, [&](State& s) -> std::int32_t {
        struct Property {
            const char* name;
            std::string PendingAddress::*field;
        };
        static constexpr Property kProperties[] = {
            {"PostalAdrCountry", &PendingAddress::country},
            {"PostalAdrLine1", &PendingAddress::line1},
            {"PostalAdrLine2", &PendingAddress::line2},
            {"PostalAdrPostCode", &PendingAddress::postCode},
            {"PostalAdrTown", &PendingAddress::town},
        };
        struct AmendmentProperty {
            const char* name;
            std::string PendingAmendment::*field;
        };
        static constexpr AmendmentProperty kAmendmentProperties[] = {
            {"AmdmntOrgnlMndtId", &PendingAmendment::mandateId},
            {"AmdmntOrgnlCdtrSchmeId", &PendingAmendment::creditorId},
            {"AmdmntOrgnlDbtrAcct", &PendingAmendment::iban},
            {"AmdmntOrgnlDbtrAgt", &PendingAmendment::debtorAgent},
        };
        const std::string_view n = Arg(name);
        // A name matches only if it has the same length and the same letters ignoring case. Note
        // properties are tried first, then address, then amendment names.
        const auto is = [&](const char* known) {
            return std::equal(n.begin(), n.end(), known, known + std::strlen(known),
                              [](char a, char b) { return std::tolower(a) == std::tolower(b); });
        };
        if (s.note.Set(n, Arg(value))) return SEV_OK;
        for (const auto& p : kProperties) {
            if (is(p.name)) {
                // The value is kept until the next FileAddRec, or until Init or Close clears it.
                s.address.*(p.field) = Arg(value);
                return SEV_OK;
            }
        }
        for (const auto& p : kAmendmentProperties) {
            if (is(p.name)) {
                s.amendment.*(p.field) = Arg(value);
                return SEV_OK;
            }
        }
        return SEV_UNKNOWN_PROPERTY;
    });
}

int32_t sevSEPA_FileAddRec(int32_t handle, const char* endToEndId, const char* amount,
                           const char* name, const char* iban, const char* bic, const char* purpose,
                           const char* mandateId, const char* mandateDate) {
    return Guarded(SEV_WRITE_FAILED, [&](State& s) -> std::int32_t {
        // The address properties hold for this one record, whatever becomes of it.
        const PendingAddress address = std::exchange(s.address, {});
        // Both pending sets are taken before any check, so a refused record does not pass its
        // address or amendment on to the next one.
        const PendingAmendment amendment = std::exchange(s.amendment, {});
        s.lastRefusal.clear();
        OpenFile* f = nullptr;
        if (auto rc = Find(s, handle, f)) return rc;
        if (f->ended) return SEV_FILE_ENDED;
        if (f->data.groups.empty()) return SEV_NO_GROUP;
        Record r;
        const RecordInput in{Arg(endToEndId), Arg(amount),  Arg(name),      Arg(iban),
                             Arg(bic),        Arg(purpose), Arg(mandateId), Arg(mandateDate)};
        // The instrument is set whenever groups exist, because FileInit stores it before adding
        // the first group.
        if (auto rc = BuildRecord(in, *f->data.instrument, f->data.format, address, s.banks, r,
                                  s.lastRefusal))
            return rc;
        // The amendment is checked against the last group, the one the record is added to.
        Group& g = f->data.groups.back();
        if (auto rc = BuildAmendment(amendment, g, r, s.lastRefusal)) return rc;
        // A record that cannot be put aside (a full disk) fails the file when it is ended.
        f->spooled.Add(r);
        return SEV_OK;
    });
}

int32_t sevSEPA_FileEnd(int32_t handle) {
    return Guarded(SEV_WRITE_FAILED, [&](State& s) -> std::int32_t {
        OpenFile* f = nullptr;
        if (auto rc = Find(s, handle, f)) return rc;
        if (f->ended) return SEV_FILE_ENDED;
        // Set before writing, so a second call returns SEV_FILE_ENDED even after a failed write. A
        // file without records is discarded.
        f->ended = true;
        if (f->data.Count() == 0) {
            f->out.Discard();
            return SEV_NO_TRANSACTIONS;
        }
        f->data.creationTime = TimeText("%Y-%m-%dT%H:%M:%S");
        f->data.creationTimeShown = TimeText("%d.%m.%Y %H:%M:%S");
        f->written = f->spooled.WritePain([&](std::string_view piece) {
            return f->out.Write(piece);
        }) && f->out.Commit();
        return f->written ? SEV_OK : SEV_WRITE_FAILED;
    });
}

int32_t sevSEPA_CloseFile(int32_t handle) {
    return Guarded(SEV_WRITE_FAILED, [&](State& s) -> std::int32_t {
        OpenFile* f = nullptr;
        if (auto rc = Find(s, handle, f)) return rc;
        // A file not written completely leaves neither a file nor a note behind.
        if (f->written) {
            // Only a fully written file is kept, without its transactions, for the note. Otherwise
            // lastClosed is reset, so the note of an earlier file cannot be exported for it.
            f->spooled.DropTransactions();
            s.lastClosed = std::make_unique<SpooledFile>(std::move(f->spooled));
        } else {
            s.lastClosed.reset();
        }
        s.files.erase(handle);
        return SEV_OK;
    });
}

int32_t sevSEPA_ExportHTML(const char* noteFile) {
    return Guarded(SEV_WRITE_FAILED, [&](State& s) -> std::int32_t {
        // The note properties belong to this note, whether it can be written or not.
        const NoteExtras extras = std::exchange(s.note, {});
        // The note extras are taken before this check, so they are cleared even when there is
        // nothing to export.
        if (!s.lastClosed) return SEV_NOTHING_TO_EXPORT;
        return WriteFileAtomically(
                   PathArg(noteFile),
                   [&](const TextSink& sink) { return s.lastClosed->WriteNote(extras, sink); })
                   ? SEV_OK
                   : SEV_WRITE_FAILED;
    });
}

int32_t sevDTA_Close(int32_t initValue) {
    return Guarded(SEV_INVALID_HANDLE, [&](State& s) -> std::int32_t {
        // Close requires the value Init returned; any other value changes nothing.
        if (initValue != s.initValue) return SEV_INVALID_HANDLE;
        s.files.clear();  // files not ended are discarded
        s.address = {};
        s.amendment = {};
        s.note = {};
        s.lastRefusal.clear();
        s.banks.Clear();
        s.lastClosed.reset();
        s.initialised = false;
        return SEV_OK;
    });
}

const char* sevSEPA_LastRefusal(void) {
    // Works without initialisation. The pointer stays valid only until the next call that changes
    // lastRefusal.
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.lastRefusal.c_str();
}

}  // extern "C"
