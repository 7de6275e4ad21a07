// Renders the sheets of a workbook to a PDF file: every sheet on A4 in its orientation,
// as many pages as its rows need; the whole set `copies` times.
#pragma once

#include <string>
#include <vector>

#include "spreadsheet/Sheet.h"

namespace spreadsheet {

// AutomationError when the file cannot be written.
void RenderPdf(const std::vector<Sheet>& sheets, int copies, const std::string& file,
               const std::string& title);

}  // namespace spreadsheet
