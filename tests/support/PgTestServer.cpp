/*
 * Hands out throwaway PostgreSQL databases from one server per process. The server is found the
 * first time it is needed, either through the folder named by KMDTA_TEST_PG or by starting one in
 * a fresh temp folder with the server script. A failure at that point is kept and thrown again on
 * every later call. A single mutex guards the shared Server and its admin connection.
 * PgTestDatabase creates a uniquely named database and returns its URI, and DropPgTestDatabase
 * accepts only names of that form. PgQuery bypasses the lock and opens a new connection on every
 * call.
 */
#include "support/PgTestServer.h"

#include <libpq-fe.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <system_error>

#include "support/Program.h"

namespace kmdta::test {
namespace {

namespace fs = std::filesystem;

// The role used both by the admin connection and in every URI handed out.
constexpr const char* kUser = "kmdta";
constexpr const char* kUriPrefix = "postgresql:///";
// NameIn requires this prefix, which stops DropPgTestDatabase from reaching postgres, template1 or
// any database not made here.
constexpr const char* kNamePrefix = "t_";

// The deleters free connections and results on every path, including the ones that throw.
struct ConnDeleter {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Discards the server's notices, such as the one DROP DATABASE IF EXISTS gives for a missing
// database, which libpq would otherwise print to stderr.
void IgnoreNotice(void*, const char*) {}

// Gives an empty string when the file is missing or empty.
std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Runs the server script; throws when it fails.
void RunServerScript(const char* command, const fs::path& folder) {
    // The error text carries both output streams of the script.
    const ProgramResult run =
        RunProgram({"bash", KMDTA_PG_SERVER_SCRIPT, command, folder.string()});
    if (run.status != 0)
        throw std::runtime_error(std::string("pg_server.sh ") + command + " " + folder.string() +
                                 " failed:\n" + run.Output());
}

// The server this process uses, found (or started) on first use, and the connection to
// its "postgres" database that creates and drops the test databases.
class Server {
public:
    ~Server() {
        // The admin connection to the server is closed before the stop script runs.
        admin_.reset();
        // Only the process that started the server stops it.
        if (!own_folder_.empty() && owner_ == ::getpid()) {
            try {
                RunServerScript("stop", own_folder_);
            } catch (const std::exception&) {
                // Nothing left to tell at exit; the next start clears what remained.
            }
        }
    }

    // The socket folder; empty when there is no server (reason() says why). A server
    // that could not be started throws, on every call.
    const std::string& Find() {
        // A failed Look is not retried: every later call throws the same message.
        if (!failure_.empty()) throw std::runtime_error(failure_);
        // found_ is set only after Look returns. An unavailable server also counts as found, with
        // socket_ empty and reason_ filled.
        if (found_) return socket_;
        try {
            Look();
        } catch (const std::exception& e) {
            failure_ = e.what();
            throw;
        }
        found_ = true;
        return socket_;
    }

    const std::string& reason() const { return reason_; }

    // Runs a statement on the "postgres" database; throws with the server's message.
    void Admin(const std::string& sql) {
        // Only PGRES_COMMAND_OK passes, so a statement that returns rows, or a null result,
        // throws.
        const Result result(PQexec(Connection(), sql.c_str()));
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            throw std::runtime_error(sql + ": " + PQresultErrorMessage(result.get()));
    }

    std::string Quote(const std::string& name) {
        // PQescapeIdentifier needs a live connection, so Connection() goes first. The result is
        // double-quoted, with any quote inside doubled.
        char* quoted = PQescapeIdentifier(Connection(), name.data(), name.size());
        if (!quoted) throw std::runtime_error(PQerrorMessage(admin_.get()));
        std::string text = quoted;
        PQfreemem(quoted);
        return text;
    }

private:
    // A non-empty KMDTA_TEST_PG must name an existing folder; otherwise a server of its own is
    // started. An "unavailable" file there leaves socket_ empty with its first line as the reason.
    // A "socket" file replaces the folder as the socket directory.
    void Look() {
        fs::path folder;
        const char* given = ::getenv("KMDTA_TEST_PG");
        if (given && *given) {
            folder = given;
            if (!fs::is_directory(folder))
                throw std::runtime_error("KMDTA_TEST_PG=" + folder.string() +
                                         ": no test server there (did its fixture run?)");
        } else {
            folder = StartOwn();
        }
        if (fs::exists(folder / "unavailable")) {
            reason_ = FirstLine(folder / "unavailable");
            return;
        }
        socket_ = fs::exists(folder / "socket") ? FirstLine(folder / "socket") : folder.string();
    }

    PGconn* Connection() {
        // Reconnects when there is no connection yet or the old one has dropped.
        if (!admin_ || PQstatus(admin_.get()) != CONNECTION_OK) {
            const char* keys[] = {"host", "user", "dbname", nullptr};
            const char* values[] = {socket_.c_str(), kUser, "postgres", nullptr};
            // A host that starts with "/" makes libpq connect through the Unix socket in that
            // directory. The final 0 means dbname is taken as a plain name, not expanded as a URI.
            admin_.reset(PQconnectdbParams(keys, values, 0));
            if (PQstatus(admin_.get()) != CONNECTION_OK)
                throw std::runtime_error("no connection to the test server in " + socket_ + ": " +
                                         PQerrorMessage(admin_.get()));
            PQsetNoticeProcessor(admin_.get(), IgnoreNotice, nullptr);
        }
        return admin_.get();
    }

    fs::path StartOwn() {
        std::string pattern = (fs::temp_directory_path() / "kmdta-pg-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, under TMPDIR when it is set.
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        // These are recorded before the start, so the destructor still runs the stop script if the
        // start throws.
        own_folder_ = pattern;
        owner_ = ::getpid();
        RunServerScript("start", own_folder_);
        return own_folder_;
    }

    bool found_ = false;
    std::string failure_;
    std::string socket_;
    std::string reason_;
    fs::path own_folder_;
    pid_t owner_ = 0;
    Conn admin_;
};

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

Server& TheServer() {
    // A function-local static built on first use; its destructor runs at process exit and stops a
    // server this process started.
    static Server server;
    return server;
}

// A URI keeps letters, digits, "-._~" and "/" as they are; everything else is %XX.
std::string PercentEncoded(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Example: the socket folder "/tmp/kmdta pg" becomes "/tmp/kmdta%20pg", because '/' is kept
    // and a space (0x20) becomes %20.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string NewName() {
    // The counter is not atomic; its only caller, PgTestDatabase, holds Lock().
    static unsigned counter = 0;
    static std::mt19937 random{std::random_device{}()};
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
    // Example: pid 4242, first call, tag 9f3a0c7e gives "t_4242_1_9f3a0c7e". The pid keeps names
    // apart across processes, the counter within one process, and the random tag across reused
    // pids.
    return kNamePrefix + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" + tag;
}

// The database name of a URI PgTestDatabase made; empty for any other.
std::string NameIn(const std::string& uri) {
    const std::string prefix = kUriPrefix;
    if (uri.compare(0, prefix.size(), prefix) != 0) return {};
    std::string name = uri.substr(prefix.size(), uri.find('?') - prefix.size());
    if (name.rfind(kNamePrefix, 0) != 0) return {};
    // Only lowercase letters, digits and '_' pass, so a name holding quotes or ';' is refused
    // before any SQL is built.
    for (const char c : name)
        if (!(std::islower(static_cast<unsigned char>(c)) ||
              std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
            return {};
    return name;
}

}  // namespace

std::optional<std::string> PgTestDatabase() {
    // The lock covers the lookup, the name counter and the CREATE DATABASE.
    const std::lock_guard guard(Lock());
    Server& server = TheServer();
    const std::string socket = server.Find();
    // An empty socket means the server reported itself unavailable.
    if (socket.empty()) return std::nullopt;
    const std::string name = NewName();
    // A copy of template0 takes some 25 ms with fsync off: cheap enough for one per test.
    server.Admin("CREATE DATABASE " + server.Quote(name) + " TEMPLATE template0");
    // The name needs no encoding, since NewName produces only URI-safe characters.
    return kUriPrefix + name + "?host=" + PercentEncoded(socket) + "&user=" + kUser;
}

std::string PgUnavailableReason() {
    const std::lock_guard guard(Lock());
    Server& server = TheServer();
    try {
        server.Find();
    } catch (const std::exception& e) {
        // When the server failed, this returns the exception text; otherwise it returns the
        // unavailable reason, which is empty while databases can be made.
        return e.what();
    }
    return server.reason();
}

void DropPgTestDatabase(const std::string& uri) {
    const std::string name = NameIn(uri);
    // The name is checked before the lock, so a foreign URI throws without touching the server.
    if (name.empty()) throw std::invalid_argument("not a test database: " + uri);
    const std::lock_guard guard(Lock());
    Server& server = TheServer();
    if (server.Find().empty()) throw std::runtime_error(server.reason());
    // IF EXISTS turns a second drop into a no-op, and WITH (FORCE) ends any sessions still open on
    // the database.
    server.Admin("DROP DATABASE IF EXISTS " + server.Quote(name) + " WITH (FORCE)");
}

std::vector<std::string> PgQuery(const std::string& uri, const std::string& sql) {
    const Conn conn(PQconnectdb(uri.c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error("no connection to " + uri + ": " + PQerrorMessage(conn.get()));
    PQsetNoticeProcessor(conn.get(), IgnoreNotice, nullptr);
    // With several statements in one string, PQexec returns the result of the last one only.
    const Result result(PQexec(conn.get(), sql.c_str()));
    std::vector<std::string> rows;
    switch (PQresultStatus(result.get())) {
        case PGRES_TUPLES_OK:
            for (int row = 0; row < PQntuples(result.get()); ++row)
                rows.emplace_back(PQnfields(result.get()) ? PQgetvalue(result.get(), row, 0) : "");
            return rows;
        case PGRES_COMMAND_OK:
            return rows;
        default:
            throw std::runtime_error(sql + ": " + PQresultErrorMessage(result.get()));
    }
}

}  // namespace kmdta::test
