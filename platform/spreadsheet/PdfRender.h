// Renders the sheets of a workbook to a PDF file: every sheet on A4 in its orientation,
// as many pages as its rows need; the whole set `copies` times.
#pragma once

#include <string>
#include <vector>

class QIODevice;

#include "spreadsheet/Sheet.h"

namespace spreadsheet {

// Writes into `out`, a file the caller created and opened for writing (exclusively, so
// that nothing planted at its name is written); `file` names it in messages.
// AutomationError when the file cannot be written.
void RenderPdf(const std::vector<Sheet>& sheets, int copies, QIODevice& out,
               const std::string& file, const std::string& title);

}  // namespace spreadsheet
