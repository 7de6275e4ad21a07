// One sheet of a workbook: a grid of cells with row and column formats. Rows and columns
// count from 1; the grid grows when a cell beyond it is written.
#pragma once

#include <string>
#include <vector>

#include "host/Variant.h"

namespace spreadsheet {

enum class Align { Left, Right, Center };

struct Column {
    double widthMm = 25.0;
    Align align = Align::Left;
};

struct Row {
    std::vector<host::Variant> cells;  // index 0 is column 1
    bool bold = false;
    double pointSize = 0;    // 0: the sheet's size
    bool lineBelow = false;  // a rule under the row
};

struct Sheet {
    std::string name;
    bool landscape = false;
    double pointSize = 9.0;
    std::vector<Column> columns;
    std::vector<Row> rows;  // index 0 is row 1

    void SetCell(int row, int column, const host::Variant& value);
    host::Variant Cell(int row, int column) const;
    void InsertRow(int row);
    void DeleteRow(int row);
    // The text of a cell as printed.
    std::string Text(int row, int column) const;
    const Column& ColumnFormat(int column) const;
};

}  // namespace spreadsheet
