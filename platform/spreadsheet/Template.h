// Workbook templates: a JSON file describing sheets, their columns and the rows with their
// texts and formats (the format is described in README.md, "Spreadsheet templates").
#pragma once

#include <string>
#include <vector>

#include "spreadsheet/Sheet.h"

namespace spreadsheet {

// Error raised for a template that cannot be read as one (Excel's application error).
constexpr std::int32_t kTemplateError = 1004;

// Reads a template file. AutomationError 53 when the file is missing, kTemplateError when
// it is no valid template.
std::vector<Sheet> LoadTemplate(const std::string& file);

// Reads a template from its text; `name` is used in messages.
std::vector<Sheet> ParseTemplate(const std::string& text, const std::string& name);

}  // namespace spreadsheet
