// The CSV import: any file is either read into records or refused with a message naming
// its line; the records are stored in a table of each field type, all or none. Only host
// errors and the import's own may come out, and a refused import leaves no record behind.
#include <stdexcept>

#include "FuzzSupport.h"
#include "HostDbFixture.h"
#include "host/AutomationError.h"
#include "hostimport/Csv.h"
#include "hostimport/ImportRows.h"

using namespace kmdta;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) return -1;
    std::vector<hostimport::CsvRecord> rows;
    try {
        rows = hostimport::ParseCsv(fuzz::AsText(data, size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    // Every field written out again reads back as the same field.
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.fields.size(); ++i)
            line += (i ? "," : "") + hostimport::CsvField(row.fields[i]);
        const auto again = hostimport::ParseCsv(line);
        const bool blank = row.fields.size() == 1 && row.fields[0].empty();
        if (!blank && (again.size() != 1 || again[0].fields != row.fields))
            fuzz::Violated("a record written as CSV reads back differently");
    }

    auto& app = fuzz::FuzzHost();
    auto& db = app.GetDatabase();
    auto table = db.GetTables().Item("Quelle");
    const long before = table->RecordCount();
    db.BeginTransaction();  // undone below: every input starts from the same table
    try {
        const auto result = hostimport::ImportRows(app, *table, rows, {});
        if (!result.refused.empty() && table->RecordCount() != before)
            fuzz::Violated("a refused import left records");
        if (table->RecordCount() != before + static_cast<long>(result.oids.size()))
            fuzz::Violated("records stored do not match the ids returned");
        for (const auto& oid : result.oids) {
            table->GotoOid(oid);
            auto& fields = table->GetFields();
            for (int i = 0; i < fields.Count(); ++i) (void)fields.Item(i).Value().ToText();
        }
    } catch (const hostimport::ImportError&) {
        if (table->RecordCount() != before) fuzz::Violated("a refused header left records");
    } catch (const host::AutomationError&) {
        if (table->RecordCount() != before) fuzz::Violated("a failed import left records");
    }
    db.RollbackTransaction();
    return 0;
}
