// The rows a bulk read or a bulk deletion walks: one statement over the whole table that
// selects rid, oid and only the fields its requests read, and the row it stands on as the
// requests see it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "host/AutomationError.h"
#include "hostdb/Catalogue.h"
#include "hostdb/Codec.h"
#include "hostdb/RequestImpl.h"
#include "hostdb/Sql.h"
#include "hostdb/expr/Node.h"

namespace hostdb {

// "SELECT rid,oid,<the fields the requests read> FROM <table>" and where each field is in it.
struct RowSelect {
    std::string sql;
    std::vector<int> columnOf;  // the statement's column of field i, -1 when not selected
};

RowSelect SelectFor(const TableDef& def, const std::vector<const RequestImpl*>& requests);

// The row a bulk read stands on. A field is read from the statement when a request first
// asks for it.
class StatementRow final : public expr::RowValues {
public:
    StatementRow(const Statement& st, const TableDef& def, std::vector<int> columnOf)
        : st_(st),
          def_(def),
          columnOf_(std::move(columnOf)),
          values_(def.fields.size()),
          have_(def.fields.size(), 0) {}
    void Next() { std::fill(have_.begin(), have_.end(), 0); }
    const host::Variant& Field(int index) const override {
        const auto i = static_cast<size_t>(index);
        if (!have_[i]) {
            // RowFields names every field a request reads from the row.
            if (columnOf_[i] < 0)
                throw host::AutomationError(
                    host::err::Storage, "hostdb",
                    "Interner Fehler: Feld " + def_.fields[i].name + " wurde nicht gelesen");
            values_[i] = ReadField(st_, columnOf_[i], def_.fields[i].type);
            have_[i] = 1;
        }
        return values_[i];
    }

private:
    const Statement& st_;
    const TableDef& def_;
    std::vector<int> columnOf_;
    mutable std::vector<host::Variant> values_;
    mutable std::vector<char> have_;
};

}  // namespace hostdb
