/*
 * Shows what reading the bank's return files produced, one table row per return line. The files
 * come from the file chooser or from a drop onto the window, and all of them go in one call to
 * hostreturns::ProcessReturns with the database. Read then fills the table and builds the summary
 * label from the counts, the per-file errors and any failure to write the report. The report
 * button stays disabled until a report has been written. It then opens the file through openReport
 * when the window has set it, else through the desktop's handler for local files.
 */
#include "ReturnsDialog.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "host/AutomationError.h"
#include "hostreturns/Report.h"
#include "hostreturns/Returns.h"
#include "ui/ScreenFit.h"

namespace hostapp {
namespace {

// fromStdString decodes the bytes as UTF-8, so the German texts of the host and of hostreturns
// keep their umlauts.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Seven headers, in the same order as the seven cells Read builds for each line; adding a column
// means changing both.
const char* const kColumns[] = {
    "Ergebnis", "Zahler", "Mandat", "Betrag", "Gebühren", "Grund", "Aktionen und Hinweise"};

}  // namespace

ReturnsDialog::ReturnsDialog(host::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setWindowTitle(QStringLiteral("Rücklastschriften"));
    // Without this, dragEnterEvent and dropEvent are never called.
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(QStringLiteral(
        "Wählen Sie die Bankbenachrichtigungen (camt.054) oder Kontoauszüge (camt.053) der "
        "Bank, oder ziehen Sie sie in dieses Fenster."));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    lines_ = new QTableWidget(0, static_cast<int>(std::size(kColumns)), this);
    QStringList headers;
    for (const char* c : kColumns) headers << QString::fromUtf8(c);
    lines_->setHorizontalHeaderLabels(headers);
    lines_->horizontalHeader()->setStretchLastSection(true);
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines_->verticalHeader()->hide();
    layout->addWidget(lines_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    auto* choose =
        buttons->addButton(QStringLiteral("Dateien &wählen…"), QDialogButtonBox::ActionRole);
    report_ = buttons->addButton(QStringLiteral("&Bericht öffnen"), QDialogButtonBox::ActionRole);
    // Enabled only once Read has written a report, so the button never opens an empty path.
    report_->setEnabled(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(choose, &QPushButton::clicked, this, [this] {
        const QStringList files = QFileDialog::getOpenFileNames(
            this, QStringLiteral("Dateien der Bank"), {},
            QStringLiteral("camt-Dateien (*.xml *.XML);;Alle Dateien (*)"));
        if (!files.isEmpty()) Read(files);
    });
    connect(report_, &QPushButton::clicked, this, [this] {
        if (openReport)
            openReport(reportFile_);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(reportFile_));
    });
    resize(900, 420);
    kmdta::ui::LimitToScreen(this);
}

void ReturnsDialog::Read(const QStringList& files) {
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(f.toStdString());
    // The whole selection is processed at once, so one report covers all the chosen files.
    const auto result = hostreturns::ProcessReturns(db_, paths);
    // Each Read replaces the rows of the previous one; the counts below also start again from
    // zero.
    lines_->setRowCount(0);
    int recorded = 0, open = 0;
    QStringList errors;
    for (const auto& f : result.files)
        if (!f.error.empty()) errors << Q(f.error);
    for (const auto& l : result.lines) {
        // A line that was already recorded still counts as matched but not as newly recorded; e.g.
        // lines Recorded, AlreadyRecorded and a third outcome give recorded 1 and open 1.
        const bool matched = l.outcome == hostreturns::Outcome::Recorded ||
                             l.outcome == hostreturns::Outcome::AlreadyRecorded;
        recorded += l.outcome == hostreturns::Outcome::Recorded;
        open += !matched;
        std::string notes;
        // Actions first, then warnings, one per line in the same cell, with no leading newline.
        for (const auto& a : l.actions) notes += (notes.empty() ? "" : "\n") + a;
        for (const auto& w : l.warnings) notes += (notes.empty() ? "" : "\n") + w;
        // The payer found in the database is preferred; when none was found the debtor name from
        // the bank line is shown instead.
        const QString cells[] = {
            QString::fromUtf8(hostreturns::OutcomeText(l.outcome)),
            Q(l.payer.empty() ? l.line.debtor : l.payer),
            Q(l.line.mandateId),
            Q(host::FormatCurrency(l.line.amount)),
            Q(host::FormatCurrency(l.line.charges)),
            Q(l.reason.code + " " + l.reason.text),
            Q(notes),
        };
        const int row = lines_->rowCount();
        lines_->insertRow(row);
        for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Every cell of an unmatched line is coloured, so the open items stand out in the
            // whole row.
            if (!matched) item->setForeground(Qt::darkRed);
            lines_->setItem(row, c, item);
        }
    }
    // Notes may span several lines, so rows grow to show them.
    lines_->resizeRowsToContents();
    QString text = QStringLiteral("Erfasst: %1, nicht zugeordnet (offene Posten): %2.")
                       .arg(recorded)
                       .arg(open);
    // The report is written after the table is filled; if it fails, the error joins the file
    // errors and the button keeps its previous state.
    try {
        reportFile_ = Q(hostreturns::WriteReport(result, db_.DatabaseFileName()));
        report_->setEnabled(true);
    } catch (const host::AutomationError& e) {
        errors << Q(e.description());
    }
    if (!errors.isEmpty()) text += QStringLiteral("\nFehler: ") + errors.join(QStringLiteral("\n"));
    summary_->setText(text);
}

QString ReturnsDialog::Summary() const { return summary_->text(); }

void ReturnsDialog::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted; non-local URLs are filtered out on drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void ReturnsDialog::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const auto& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    // A drop with no local files changes nothing in the table or summary.
    if (!files.isEmpty()) Read(files);
    event->acceptProposedAction();
}

}  // namespace hostapp
