// The host database as the add-on sees it. Only abstract interfaces live here; the
// embedded host under platform/hostdb implements them. Every failure is an
// AutomationError (AutomationError.h); a name that does not exist is err::ItemNotFound.
//
// Names of tables, fields, indexes and properties match without regard to letter case.
// Positions count from 0 unless a comment says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/AutomationError.h"
#include "host/Variant.h"

namespace host {

// Write and navigation flags.
constexpr int KALDB_NAV_NOEVENTS = 256;  // suppress the host's events
constexpr int KALDB_NAV_768 = 768;       // NOEVENTS plus 512 (the host's own meaning)

// A compiled expression of the host language.
class Request {
public:
    virtual ~Request() = default;
    // Evaluates against the current records of the tables the expression names.
    virtual Variant Evaluate(int flags = 0) = 0;
    virtual const std::string& Text() const = 0;
};
using RequestPtr = std::shared_ptr<Request>;

class Field {
public:
    virtual ~Field() = default;
    virtual std::string Name() const = 0;
    // The current record's value, valid until the record changes or the table moves.
    virtual const Variant& Value() const = 0;
    // Converts to the field's type; a value the type cannot take is err::TypeMismatch.
    virtual void SetValue(const Variant& value) = 0;
};

// A Field reference stays valid, and stands for the same field, as long as its table object
// lives.
class Fields {
public:
    virtual ~Fields() = default;
    virtual int Count() const = 0;
    virtual Field& Item(int index) = 0;
    virtual Field& Item(std::string_view name) = 0;
    virtual bool Exists(std::string_view name) const = 0;
};

class Property {
public:
    virtual ~Property() = default;
    virtual std::string Name() const = 0;
    virtual Variant Value() const = 0;
    virtual void SetValue(const Variant& value) = 0;
    virtual void Delete() = 0;
};

// Database, table or private properties. Names are at most 30 characters; a longer name
// is refused with err::InvalidArgument (the settings store cuts keys before it asks).
class Properties {
public:
    virtual ~Properties() = default;
    virtual int Count() const = 0;
    virtual Property& Item(int index) = 0;              // enumeration, 0 .. Count()-1
    virtual Property& Item(std::string_view name) = 0;  // err::ItemNotFound when missing
    virtual bool Exists(std::string_view name) const = 0;
    virtual void Add(std::string_view name, const Variant& value) = 0;
};

// The 2-D result of Table::GetValues: columns -2 (object id) and 0 .. requests-1, rows in
// the order of the selected index.
class ValueGrid {
public:
    static constexpr int OidColumn = -2;

    ValueGrid() = default;
    explicit ValueGrid(int columns) : columns_(columns) {}

    int Columns() const { return columns_; }
    int Rows() const { return static_cast<int>(oids_.size()); }
    // Upper bound of the row dimension: -1 when there is no row.
    int LastRow() const { return Rows() - 1; }

    Variant Get(int column, int row) const {
        if (column == OidColumn) return Variant(oids_.at(static_cast<size_t>(row)));
        return cells_.at(static_cast<size_t>(row) * static_cast<size_t>(columns_) +
                         static_cast<size_t>(column));
    }
    const std::string& Oid(int row) const { return oids_.at(static_cast<size_t>(row)); }

    void AddRow(std::string oid, std::vector<Variant> values) {
        oids_.push_back(std::move(oid));
        for (auto& v : values) cells_.push_back(std::move(v));
    }

    void Set(int column, int row, Variant value) {
        cells_.at(static_cast<size_t>(row) * static_cast<size_t>(columns_) +
                  static_cast<size_t>(column)) = std::move(value);
    }

    // Keeps the rows `order` names, each at most once, in that order; the others go. The
    // rows are moved in place, so a large grid is never held twice.
    void KeepRows(const std::vector<long>& order);

private:
    int columns_ = 0;
    std::vector<std::string> oids_;
    std::vector<Variant> cells_;  // row-major
};

// A read-only question to the storage about the records of one table, in SQLite's SELECT
// language: for work over many records that the storage does best (counting, summing,
// choosing and ordering them) without reading each record into the program. The text is the
// program's own; host names in it stand in braces and are checked against the catalogue:
//   {}          the table
//   {Name}      a field of the table
//   {#record}   the record's number: unique, kept while the record lives, rising in the
//               order records were added
//   {#oid}      the record's object id
// Values stand as parameters ?1, ?2 ... and are bound by Start, never written into the text.
// Fields read as stored: text as text, number and date as reals (a date in days since
// 30.12.1899), currency as an integer of ten-thousandths, boolean as 0 or 1; an empty number,
// currency or date is NULL. Besides SQLite's functions there is fold(text): the text in lower
// case for the Latin, Greek and Cyrillic letters (SQLite's lower() knows only A to Z).
class Query {
public:
    virtual ~Query() = default;
    // Runs the question from its start with `values` for ?1, ?2 ...; a Text binds as text,
    // Long and Boolean as integers, Double and Date as reals, Currency as ten-thousandths,
    // Null and Empty as NULL.
    virtual void Start(const std::vector<Variant>& values = {}) = 0;
    // Moves to the next row of the answer; false after the last one.
    virtual bool Next() = 0;
    virtual int Columns() const = 0;
    // A value of the current row: Null, Long, Double or Text.
    virtual Variant Value(int column) const = 0;
    // The same as a 64-bit integer (0 for NULL) or as a text ("" for NULL), without a Variant.
    virtual std::int64_t Integer(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
};
using QueryPtr = std::unique_ptr<Query>;

class Table {
public:
    virtual ~Table() = default;

    virtual std::string Name() const = 0;
    virtual std::string DisplayText(int flags = 0) const = 0;
    virtual Fields& GetFields() = 0;
    virtual Properties& GetProperties() = 0;
    virtual bool HasProperties() const = 0;

    // Navigation in the order of the selected index.
    virtual void GoTop(int flags = 0) = 0;
    virtual void Skip(int count = 1, int flags = 0) = 0;
    virtual bool Eof() const = 0;
    virtual long RecordCount() const = 0;
    // Selects a named index; the empty name selects none (the host's "index 0").
    virtual void SetIndex(std::string_view name) = 0;
    // Positions on the first record of the selected index whose key equals `key`.
    virtual bool Seek(const Variant& key) = 0;

    // Positioning by object id. FindOid answers false for an unknown id; GotoOid raises
    // err::RecordGone.
    virtual bool FindOid(const std::string& oid, int flags = 0) = 0;
    virtual void GotoOid(const std::string& oid) = 0;
    virtual std::string Oid() const = 0;  // 38 characters, "{...}"
    virtual void ReadRecord() = 0;        // reload the current record from storage
    // Hints for a database behind a network, where every read waits for the server: the
    // records with these object ids (ReadAhead), or the first records of these keys in the
    // selected index (ReadKeysAhead), are about to be looked up with FindOid or Seek in the
    // open transaction, and may be read in one go. They change nothing a caller sees; a
    // database that gains nothing by them ignores them.
    virtual void ReadAhead(const std::vector<std::string>& oids) { (void)oids; }
    virtual void ReadKeysAhead(const std::vector<Variant>& keys) { (void)keys; }
    // The two preparatory calls made before FindOid on source and mandate tables.
    virtual void SetNavigationFilter(bool on, int flags) = 0;
    virtual void SetNavigationOrder(bool on, int flags) = 0;

    // Changes. DefaultRecord gives one value per field in field order; SetRecord prepares
    // a new record from such an array; Insert appends it and makes it current.
    virtual std::vector<Variant> DefaultRecord(int flags = 0) = 0;
    virtual void SetRecord(const std::vector<Variant>& values) = 0;
    virtual void Insert(int flags = 0) = 0;
    virtual void Write(int flags = 0) = 0;
    virtual void Delete(int count = 1) = 0;
    virtual void DeleteRecords(Request& filter, int flags = 0) = 0;
    // Appends a new record holding, in each field named, the value of the same-named field
    // of `source`'s current record, in each field of `values` its value, and the defaults
    // elsewhere; it becomes current. What SetRecord(DefaultRecord()), a SetValue per field
    // and Insert do, which a host may do in one step. A name either table lacks is
    // err::ItemNotFound, and nothing is appended.
    using FieldValues = std::vector<std::pair<std::string, Variant>>;
    virtual void InsertCopy(Table& source, const std::vector<std::string>& names,
                            const FieldValues& values) {
        Fields& from = source.GetFields();
        Fields& to = GetFields();
        std::vector<std::pair<const Field*, Field*>> pairs;
        pairs.reserve(names.size());
        for (const auto& name : names) pairs.emplace_back(&from.Item(name), &to.Item(name));
        std::vector<Field*> given;
        for (const auto& [name, value] : values) given.push_back(&to.Item(name));
        SetRecord(DefaultRecord(0));
        for (auto& [f, t] : pairs) t->SetValue(f->Value());
        for (size_t i = 0; i < values.size(); ++i) given[i]->SetValue(values[i].second);
        Insert(0);
    }

    // A read-only question about this table's records (Query). err::SyntaxError for a text
    // SQLite does not take or a brace not closed, err::ItemNotFound for an unknown field,
    // err::InvalidArgument for a question that would write or holds more than one statement.
    // A host that cannot answer such questions raises err::InvalidArgument.
    virtual QueryPtr Select(std::string_view sql) {
        (void)sql;
        throw AutomationError(err::InvalidArgument, Name(),
                              "Diese Datenbank beantwortet keine Abfragen über Datensätze.");
    }

    // Bulk read: one column per request (evaluated with each matching record current),
    // filtered by `filter` (may be null). `maxRows` -1 means all; `flags` the host's.
    virtual ValueGrid GetValues(const std::vector<RequestPtr>& requests, int maxRows, int flags,
                                Request* filter) = 0;
    // The same read, streamed: `visit` gets each matching record's object id and its values
    // (one per request, its own to move from) while the read goes on, and nothing of the rows is
    // kept, so a table of any size is read in little memory. The table must not be written
    // before the read has ended: collect what is to be written, and write it afterwards.
    using RowVisitor = std::function<void(const std::string& oid, std::vector<Variant>& values)>;
    virtual void ReadValues(const std::vector<RequestPtr>& requests, int flags, Request* filter,
                            const RowVisitor& visit) {
        const ValueGrid grid = GetValues(requests, -1, flags, filter);
        std::vector<Variant> values(static_cast<size_t>(grid.Columns()));
        for (int r = 0; r < grid.Rows(); ++r) {
            for (int c = 0; c < grid.Columns(); ++c)
                values[static_cast<size_t>(c)] = grid.Get(c, r);
            visit(grid.Oid(r), values);
        }
    }
};
using TablePtr = std::shared_ptr<Table>;

class Tables {
public:
    virtual ~Tables() = default;
    virtual int Count() const = 0;
    // The same object for the same table for as long as the database is open.
    virtual TablePtr Item(int index) = 0;
    virtual TablePtr Item(std::string_view name) = 0;
    virtual bool Exists(std::string_view name) const = 0;
};

class PersistVar {
public:
    virtual ~PersistVar() = default;
    virtual std::string Name() const = 0;
    virtual Variant Value() const = 0;
    virtual void SetValue(const Variant& value) = 0;
    virtual bool Protected() const = 0;
};

class PersistVars {
public:
    virtual ~PersistVars() = default;
    virtual PersistVar& Item(std::string_view name) = 0;  // err::ItemNotFound when missing
    virtual void Add(std::string_view name, const Variant& value, std::string_view table = {}) = 0;
};

class Parser {
public:
    virtual ~Parser() = default;
    // err::SyntaxError for bad syntax, err::ItemNotFound for an unknown table, field or
    // function.
    virtual RequestPtr CreateRequest(std::string_view expression, int flags = 0) = 0;
    virtual PersistVars& GetPersistVars() = 0;
};

class Database {
public:
    virtual ~Database() = default;
    virtual Tables& GetTables() = 0;
    virtual Properties& GetProperties() = 0;
    virtual Properties& GetPrivateProperties() = 0;  // of the operating-system user
    virtual Parser& GetParser() = 0;
    virtual bool HasDatabaseRights() const = 0;
    virtual std::string DatabaseFileName() const = 0;

    // Groups writes: everything between Begin and Commit reaches the file together or, after
    // Rollback or a crash, not at all. Nested calls count; only the outermost commits. A
    // committed transaction survives a crash of the program; a power cut may undo the last
    // ones (whole, in order) until MakeDurable or the host's next checkpoint. The outermost
    // Begin waits for another program's write to end. A Commit that fails has undone the
    // transaction before it raises its error: no transaction is open afterwards.
    virtual void BeginTransaction() = 0;
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() = 0;
    // Returns when every committed transaction is on disk and survives a power cut; raises
    // the host's storage error when that cannot be made sure. For work outside the database
    // that must follow a commit and never precede it (a file renamed to its final name).
    virtual void MakeDurable() = 0;

    // The add-on's journal of work that must be finished after an interruption: named
    // texts in the database file itself, read from storage on every call and written within
    // the current transaction, so that they commit or vanish together with it. They are no
    // settings and need no database rights. An empty text removes the name; a name never
    // written reads as an empty text.
    virtual std::string ReadJournal(std::string_view name) = 0;
    virtual void WriteJournal(std::string_view name, std::string_view value) = 0;

    // The database's own lock of payment runs, for a host that several computers share: true
    // when taken (or when the host has none beyond the add-on's lock file beside the
    // database), false when another program holds it. Held until released or until the
    // program's connection ends, also when the program dies.
    virtual bool TryLockRuns() { return true; }
    virtual void UnlockRuns() {}

    // Whether the database sits behind a network, where reading ahead (Table::ReadAhead) and
    // writing in batches pay for themselves.
    virtual bool WorksInBatches() const { return false; }
    // Until the open transaction ends, writes may reach the database in batches: a write's
    // failure may then be raised by a later call on the database, at the latest by
    // CommitTransaction, which then fails and undoes the whole transaction. Everything read
    // meanwhile shows the writes made before. A database that writes at once ignores it.
    virtual void BatchWrites() {}
    // Starts sending the writes held back so far and returns without waiting for the
    // database, which works on them meanwhile; the next call that needs it waits for them,
    // and raises their failure.
    virtual void SendWrites() {}
};

// The host's expression editor dialog. Edit returns true when the user confirmed;
// `expression` then holds the edited text.
class ExpressionEditor {
public:
    virtual ~ExpressionEditor() = default;
    virtual bool Edit(void* parentWindow, std::string& expression, Database& db,
                      const std::string& table, const std::string& caption) = 0;
};

class Application {
public:
    virtual ~Application() = default;
    virtual Database& GetDatabase() = 0;
    virtual std::unique_ptr<ExpressionEditor> CreateExpressionEditor() = 0;
};

// The host's debit list view: items numbered from 1; column 0 is the item's text,
// columns 1 to 10 its sub-items.
class ListItem {
public:
    virtual ~ListItem() = default;
    virtual std::string Text() const = 0;
    virtual std::string SubItem(int column) const = 0;
    virtual void SetSubItem(int column, const std::string& text) = 0;
};

class ListView {
public:
    virtual ~ListView() = default;
    virtual int Count() const = 0;
    virtual ListItem& Item(int index) = 0;  // 1 .. Count()
};

// A collection of texts, numbered from 1.
class Collection {
public:
    virtual ~Collection() = default;
    virtual int Count() const = 0;
    virtual Variant Item(int index) const = 0;
    virtual void Remove(int index) = 0;
};

}  // namespace host
