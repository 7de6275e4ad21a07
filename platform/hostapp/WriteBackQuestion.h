// The question after a refused entry was corrected: which corrected value would go to which
// field of the source record, with the old and the new value, and which cannot go back
// because the table setting computes it.
#pragma once

#include <QString>
#include <memory>

#include "SourceWriteBack.h"

class QMessageBox;
class QWidget;

namespace hostapp {

// The plan as an HTML table (every text escaped).
QString WriteBackTable(const WriteBackPlan& plan);

// The question box, not yet shown: "Zurückschreiben" (yes role) and "Nur den Eintrag
// ändern" (no role, Escape); when none of the values can go back, the reason and OK.
std::unique_ptr<QMessageBox> WriteBackBox(QWidget* parent, const WriteBackPlan& plan);

// Asks whether to write the plan's values back; true for yes. When none of them can go back,
// says why and returns false. The box is modal and named "WriteBackQuestion".
bool AskWriteBack(QWidget* parent, const WriteBackPlan& plan);

}  // namespace hostapp
