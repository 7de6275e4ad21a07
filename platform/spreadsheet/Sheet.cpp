/*
 * Keeps a sheet's cells as a vector of rows, each holding a vector of cells, addressed from 1 and
 * grown only on write. Every accessor first checks the row and column against the limits, so a bad
 * number throws InvalidArgument instead of being allocated. Reading or deleting past the stored
 * rows or cells gives an empty value or does nothing.
 */
#include "spreadsheet/Sheet.h"

#include "host/AutomationError.h"

namespace spreadsheet {
namespace {

// Excel's limits, kept so that a wrong row or column number is reported, not allocated.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// Only the address is checked here; whether the row or cell is stored is left to each caller.
void CheckCell(int row, int column) {
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw host::AutomationError(
            host::err::InvalidArgument, "Sheet",
            "Ungültige Zelle (" + std::to_string(row) + ", " + std::to_string(column) + ")");
}

}  // namespace

void Sheet::SetCell(int row, int column, const host::Variant& value) {
    CheckCell(row, column);
    // Setting (3, 5) on an empty sheet grows the rows to 3 and row 3's cells to 5, leaving the
    // others empty.
    if (rows.size() < static_cast<size_t>(row)) rows.resize(static_cast<size_t>(row));
    auto& cells = rows[static_cast<size_t>(row - 1)].cells;
    if (cells.size() < static_cast<size_t>(column)) cells.resize(static_cast<size_t>(column));
    cells[static_cast<size_t>(column - 1)] = value;
}

host::Variant Sheet::Cell(int row, int column) const {
    CheckCell(row, column);
    if (static_cast<size_t>(row) > rows.size()) return {};
    const auto& cells = rows[static_cast<size_t>(row - 1)].cells;
    if (static_cast<size_t>(column) > cells.size()) return {};
    return cells[static_cast<size_t>(column - 1)];
}

void Sheet::InsertRow(int row) {
    CheckCell(row, 1);
    if (static_cast<size_t>(row) > rows.size()) return;  // nothing below moves
    rows.insert(rows.begin() + (row - 1), Row{});
}

void Sheet::DeleteRow(int row) {
    CheckCell(row, 1);
    if (static_cast<size_t>(row) > rows.size()) return;
    rows.erase(rows.begin() + (row - 1));
}

std::string Sheet::Text(int row, int column) const { return Cell(row, column).ToText(); }

const Column& Sheet::ColumnFormat(int column) const {
    static const Column kDefault;
    // Unformatted columns and out-of-range numbers such as 0 share one default-constructed Column.
    if (column < 1 || static_cast<size_t>(column) > columns.size()) return kDefault;
    return columns[static_cast<size_t>(column - 1)];
}

}  // namespace spreadsheet
