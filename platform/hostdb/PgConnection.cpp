#include "hostdb/PgConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "host/AutomationError.h"
#include "hostdb/Dialect.h"
#include "hostdb/Sql.h"

namespace hostdb {
namespace {

// What a person reads for the server's answer: the cause, in German, by the SQLSTATE of the
// error (its class, the first two characters, unless the whole code is listed).
struct ServerCause {
    std::string_view state;
    const char* text;
};
constexpr ServerCause kCauses[] = {
    {"25P02",
     "Die Datenbank hat die laufende Änderung nach einem Fehler zurückgenommen; nichts von ihr "
     "wurde gespeichert"},
    {"53100", "Der Datenträger des Datenbankservers ist voll"},
    {"55P03", "Die Datenbank wird gerade von einem anderen Programm geändert"},
    {"40P01", "Die Datenbank wird gerade von einem anderen Programm geändert"},
    {"42501", "Der Datenbankserver hat den Zugriff abgelehnt"},
    {"23", "Die Datenbank hat die Änderung abgelehnt"},
    {"08", "Die Verbindung zum Datenbankserver ist unterbrochen"},
    {"28", "Der Datenbankserver hat die Anmeldung abgelehnt"},
    {"3D", "Die Datenbank gibt es auf dem Server nicht"},
    {"53", "Dem Datenbankserver fehlen Mittel (Speicher, Platz oder Verbindungen)"},
    {"57", "Der Datenbankserver hat die Anweisung abgebrochen"},
};

std::string CauseOf(std::string_view state) {
    for (const auto& c : kCauses)
        if (state.substr(0, c.state.size()) == c.state) return c.text;
    return "Der Datenbankserver meldet einen Fehler";
}

[[noreturn]] void Throw(const std::string& cause, std::string_view what, const char* detail) {
    std::string msg = cause + " (" + std::string(what) + ")";
    if (detail && *detail) {
        std::string d = detail;
        while (!d.empty() && (d.back() == '\n' || d.back() == ' ')) d.pop_back();
        msg += ": " + d;
    }
    throw host::AutomationError(host::err::Storage, "hostdb", msg);
}

bool StartsWithWord(std::string_view sql, std::string_view word) {
    const size_t at = sql.find_first_not_of(" \t\n(");
    if (at == std::string_view::npos || sql.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(sql[at + i])) != word[i]) return false;
    return true;
}

}  // namespace

bool IsServerUri(std::string_view target) {
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::string RedactedUri(std::string_view uri) {
    std::string shown(uri);
    if (!IsServerUri(uri)) return shown;
    // postgresql://user:password@host/...: the user stays, the password goes.
    const size_t start = shown.find("://") + 3;
    const size_t at = shown.find('@', start);
    const size_t slash = shown.find('/', start);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const size_t colon = shown.find(':', start);
        if (colon != std::string::npos && colon < at)
            shown.replace(colon + 1, at - colon - 1, "***");
    }
    // ...?password=...&...
    for (size_t p = shown.find("password=", start); p != std::string::npos;
         p = shown.find("password=", p + 1)) {
        if (shown[p - 1] != '?' && shown[p - 1] != '&') continue;
        const size_t from = p + 9;
        const size_t end = std::min(shown.find('&', from), shown.size());
        shown.replace(from, end - from, "***");
    }
    return shown;
}

void CheckResult(PGconn* conn, PGresult* result, std::string_view what) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string detail = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    if (result) PQclear(result);
    if (!state && PQstatus(conn) == CONNECTION_BAD) state = "08000";
    Throw(CauseOf(state ? state : ""), what, detail.c_str());
}

PgConnection::PgConnection(const std::string& uri) {
    conn_ = PQconnectdb(uri.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
        while (!msg.empty() && msg.back() == '\n') msg.pop_back();
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
        throw host::AutomationError(
            host::err::FileNotFound, "hostdb",
            "Die Datenbank '" + RedactedUri(uri) + "' kann nicht geöffnet werden: " + msg);
    }
    PQsetClientEncoding(conn_, "UTF8");
    // Numbers in their shortest form that reads back exactly; notices of statements that
    // had nothing to do stay quiet; a writer waits for another's lock as long as the host
    // waits on a file, then fails.
    Exec(
        "SET extra_float_digits = 1; SET client_min_messages = warning;"
        " SET lock_timeout = '120s'; SET standard_conforming_strings = on");
}

PgConnection::~PgConnection() {
    if (conn_) PQfinish(conn_);
}

void PgConnection::Exec(std::string_view sql) {
    const std::string s(sql);
    PGresult* r = PQexec(conn_, s.c_str());
    CheckResult(conn_, r, "exec");
    // A COMMIT of a transaction the server had already aborted answers "ROLLBACK".
    const bool rolledBack =
        StartsWithWord(sql, "COMMIT") && std::string_view(PQcmdStatus(r)) == "ROLLBACK";
    PQclear(r);
    if (rolledBack) Throw(CauseOf("25P02"), "commit", "");
}

void PgConnection::SendPending() {
    if (pending_ && !pending_->Empty()) pending_->Send();
}

void PgConnection::DiscardPending() noexcept {
    if (pending_) pending_->Discard();
}

void AppendArrayElement(std::string& literal, std::optional<std::string_view> value) {
    if (!literal.empty()) literal += ',';
    if (!value) {
        literal += "NULL";
        return;
    }
    literal += '"';
    for (char c : *value) {
        if (c == '"' || c == '\\') literal += '\\';
        literal += c;
    }
    literal += '"';
}

std::string NumberedPlaceholders(std::string_view sql, int& count) {
    std::string out;
    out.reserve(sql.size() + 16);
    count = 0;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            // "?3" names its value; a bare '?' takes the next one.
            size_t end = i + 1;
            while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end]))) ++end;
            int n =
                end > i + 1 ? std::stoi(std::string(sql.substr(i + 1, end - i - 1))) : count + 1;
            count = std::max(count, n);
            out += '$' + std::to_string(n);
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

PgStatement::PgStatement(PgConnection& conn, std::string_view sql, bool persistent) : conn_(conn) {
    sql_ = NumberedPlaceholders(sql, params_);
    readOnly_ = StartsWithWord(sql, "SELECT") || StartsWithWord(sql, "WITH");
    returnsId_ = sql_.find(" RETURNING ") != std::string::npos;
    values_.resize(static_cast<size_t>(params_));
    null_.assign(static_cast<size_t>(params_), 1);
    if (persistent) name_ = conn_.NextName();
}

PgStatement::~PgStatement() {
    Close();
    if (result_) PQclear(result_);
    // A prepared statement ends with its connection; deallocating each one on the way out
    // would cost a round trip apiece.
}

void PgStatement::Bind(int pos, std::string text) {
    const auto i = static_cast<size_t>(pos - 1);
    if (i >= values_.size())
        throw host::AutomationError(
            host::err::Storage, "hostdb",
            "Interner Fehler: Wert " + std::to_string(pos) + " ohne Platz in der Anweisung");
    values_[i] = std::move(text);
    null_[i] = 0;
}

void PgStatement::BindNull(int pos) {
    const auto i = static_cast<size_t>(pos - 1);
    if (i < null_.size()) null_[i] = 1;
}

void PgStatement::ClearBindings() { null_.assign(null_.size(), 1); }

void PgStatement::Prepare() {
    if (name_.empty() || prepared_) return;
    PGconn* pg = conn_.get();
    CheckResult(pg, PQprepare(pg, name_.c_str(), sql_.c_str(), params_, nullptr), "prepare");
    prepared_ = true;
}

// A write outside the host's transactions is a transaction of its own that takes the write
// lock, as every writer does (Dialect::beginWrite): it waits for another writer's
// transaction to end rather than change records between that one's reads and its writes.
void PgStatement::Execute() {
    const bool own = !readOnly_ && conn_.Status() == PQTRANS_IDLE;
    if (!own) {
        Run();
        return;
    }
    conn_.Exec(kServerDialect.beginWrite);
    try {
        Run();
        conn_.Exec("COMMIT");
    } catch (...) {
        PQclear(PQexec(conn_.get(), "ROLLBACK"));
        throw;
    }
}

void PgStatement::Run() {
    std::vector<const char*> values(values_.size());
    for (size_t i = 0; i < values_.size(); ++i) values[i] = null_[i] ? nullptr : values_[i].c_str();
    PGconn* pg = conn_.get();
    Prepare();
    result_ =
        name_.empty()
            ? PQexecParams(pg, sql_.c_str(), params_, nullptr, values.data(), nullptr, nullptr, 0)
            : PQexecPrepared(pg, name_.c_str(), params_, values.data(), nullptr, nullptr, 0);
    PGresult* r = result_;
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        result_ = nullptr;
        CheckResult(pg, r, "step");
    }
    rows_ = PQntuples(result_);
    row_ = -1;
    if (!readOnly_) {
        const char* n = PQcmdTuples(result_);
        conn_.changes = (n && *n) ? std::strtoll(n, nullptr, 10) : 0;
        if (returnsId_ && rows_ > 0)
            conn_.lastId = std::strtoll(PQgetvalue(result_, 0, 0), nullptr, 10);
    }
}

// The cursor is kept over commits (WITH HOLD): the reader's visitor may commit meanwhile.
// A batch of rows is what the program holds of it at a time.
void PgStatement::Open() {
    cursor_ = "kc" + conn_.NextName();
    exhausted_ = false;
    std::vector<const char*> values(values_.size());
    for (size_t i = 0; i < values_.size(); ++i) values[i] = null_[i] ? nullptr : values_[i].c_str();
    const std::string sql = "DECLARE " + cursor_ + " NO SCROLL CURSOR WITH HOLD FOR " + sql_;
    PGconn* pg = conn_.get();
    PGresult* r =
        PQexecParams(pg, sql.c_str(), params_, nullptr, values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        cursor_.clear();
        CheckResult(pg, r, "step");
    }
    PQclear(r);
}

void PgStatement::Fetch() {
    constexpr int kBatch = 2000;
    if (result_) PQclear(result_);
    result_ = nullptr;
    const std::string sql = "FETCH FORWARD " + std::to_string(kBatch) + " FROM " + cursor_;
    PGconn* pg = conn_.get();
    PGresult* r = PQexec(pg, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) CheckResult(pg, r, "step");
    result_ = r;
    rows_ = PQntuples(result_);
    row_ = -1;
    exhausted_ = rows_ < kBatch;
}

void PgStatement::Close() noexcept {
    if (cursor_.empty()) return;
    // The connection may be sending writes ahead (WriteBatch); they go first. Their failure
    // is not lost by being dropped here: it has aborted the transaction or marked it lost,
    // and the commit raises it.
    try {
        conn_.SendPending();
    } catch (...) {
    }
    const std::string sql = "CLOSE " + cursor_;
    PQclear(PQexec(conn_.get(), sql.c_str()));
    cursor_.clear();
}

bool PgStatement::Step() {
    if (streamed_ && readOnly_) {
        if (cursor_.empty() && !result_) {
            Open();
            Fetch();
        }
        while (row_ + 1 >= rows_) {
            if (exhausted_ || cursor_.empty()) {
                row_ = rows_;
                return false;
            }
            Fetch();
        }
        ++row_;
        return true;
    }
    if (!result_) Execute();
    if (row_ + 1 >= rows_) {
        row_ = rows_;
        return false;
    }
    ++row_;
    return true;
}

void PgStatement::Reset() {
    Close();
    if (result_) PQclear(result_);
    result_ = nullptr;
    row_ = -1;
    rows_ = 0;
}

int PgStatement::ColumnCount() const { return result_ ? PQnfields(result_) : 0; }

int PgStatement::ColumnType(int col) const {
    if (PQgetisnull(result_, row_, col)) return SQLITE_NULL;
    switch (PQftype(result_, col)) {
        case 16:  // bool
        case 20:  // int8
        case 21:  // int2
        case 23:  // int4
            return SQLITE_INTEGER;
        case 700:   // float4
        case 701:   // float8
        case 1700:  // numeric
            return SQLITE_FLOAT;
        default:
            return SQLITE_TEXT;
    }
}

std::int64_t PgStatement::Int(int col) const {
    if (PQgetisnull(result_, row_, col)) return 0;
    const char* v = PQgetvalue(result_, row_, col);
    if (*v == 't') return 1;  // a truth value
    if (*v == 'f') return 0;
    const std::string_view s = TextView(col);
    std::int64_t out = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || end != s.data() + s.size())
        return static_cast<std::int64_t>(Real(col));  // a number with decimals
    return out;
}

double PgStatement::Real(int col) const {
    if (PQgetisnull(result_, row_, col)) return 0.0;
    // Not strtod: the program's locale may write decimals with a comma.
    const std::string_view s = TextView(col);
    double out = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return out;
}

}  // namespace hostdb
