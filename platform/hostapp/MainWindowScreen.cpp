// The window on any screen and the list as a treasurer works with it: a default size within
// the screen, size, splitter and columns remembered between sessions, column widths measured
// from the font, a search box that narrows both areas as one types (with the totals), and the
// list exported for a spreadsheet or printed to PDF.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTextDocument>
#include <algorithm>

#include "Display.h"
#include "MainWindow.h"
#include "ui/ScreenFit.h"

namespace hostapp {
namespace {

// Uses the same organisation and application names as the RecentFiles settings, so the window
// layout and the recent list land in one settings store.
QSettings LayoutSettings() { return QSettings(QStringLiteral("kmdta"), QStringLiteral("kmdta")); }

// The widest text a column must show in full, by column.
constexpr const char* kWidest[DebitListModel::colCount] = {
    "Mustermann-Schulze, Hans-Peter",  // payer
    "DE00 0000 0000 0000 0000 00",     // IBAN
    "WWWWDEWWXXX",                     // BIC of 11 characters
    "100.000.000,00 €",                // amount
    "00.00.0000",                      // due date
    "FRST",                            // sequence
    "Beitrag 2024 Mitglied 12345 Jahresbeitrag",
    "MANDAT-2024-000000",
    "Mitglieder",
    "Überweisung",
    "Die IBAN ist ungültig: die Prüfziffer stimmt nicht.",
};

// Sets each column to the wider of its sample text in the body font and its header title in the
// header font plus 16 pixels for the sort arrow, then adds padding. For example, a 180 px sample,
// a 60 px title and a header margin of 4 give max(180, 76) + 24 = 204 px.
void MeasureColumns(QTableView* view) {
    const QFontMetrics body = view->fontMetrics();
    const QFontMetrics head = view->horizontalHeader()->fontMetrics();
    const int padding = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin) + 16;
    for (int c = 0; c < DebitListModel::colCount; ++c) {
        const QString header = view->model()->headerData(c, Qt::Horizontal).toString();
        view->setColumnWidth(c, std::max(body.horizontalAdvance(QString::fromUtf8(kWidest[c])),
                                         head.horizontalAdvance(header) + 16) +
                                    padding);
    }
}

// A spreadsheet cell: a text that a spreadsheet would read as a formula gets a leading
// apostrophe; separators, quotes and line breaks are quoted.
QString CsvCell(QString text, bool guard) {
    // The tab and carriage return are in this set too, so a cell starting with them also gets the
    // apostrophe.
    static const QString kFormulaStart = QStringLiteral("=+-@\t\r");
    // Callers pass guard as false for amounts, so "-12,50" stays a number for the spreadsheet,
    // while "=A1" in a text column becomes "'=A1".
    if (guard && !text.isEmpty() && kFormulaStart.contains(text.front()))
        text.prepend(QLatin1Char('\''));
    // Only the semicolon is the separator here, matching the join in ExportList. Inner quotes are
    // doubled, so say "hi" becomes "say ""hi""".
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

// The columns of the export and the printout: the upper area's, in its order, then the reason.
std::vector<int> ShownColumns(const QTableView* waiting) {
    std::vector<int> columns;
    const QHeaderView* h = waiting->horizontalHeader();
    // The loop walks visual positions and maps each to its logical column, so columns the user
    // dragged keep their on-screen order. The upper area's header alone decides the columns for
    // both areas.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c) && c != DebitListModel::colReason) columns.push_back(c);
    }
    // The reason is appended even when hidden in the upper area, and always as the last column.
    columns.push_back(DebitListModel::colReason);
    return columns;
}

// Pairs an area's heading with its view. The view is only pointed to, never owned.
struct Area {
    QString name;
    const QTableView* view;
};

}  // namespace

void MainWindow::BuildListActions(QMenu* fileMenu) {
    actExport_ = new QAction(QStringLiteral("Liste e&xportieren (CSV)…"), this);
    actExport_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    actExport_->setStatusTip(
        QStringLiteral("Die angezeigten Einträge beider Bereiche als CSV-Datei für eine "
                       "Tabellenkalkulation speichern"));
    // Both actions go through the ...As wrappers, which ask for a file and report the outcome.
    connect(actExport_, &QAction::triggered, this, [this] { ExportListAs(); });
    actPrint_ = new QAction(QStringLiteral("Liste als &PDF drucken…"), this);
    actPrint_->setShortcut(QKeySequence(QKeySequence::Print));
    actPrint_->setStatusTip(
        QStringLiteral("Die angezeigten Einträge beider Bereiche als PDF-Datei drucken"));
    connect(actPrint_, &QAction::triggered, this, [this] { PrintListAs(); });
    fileMenu->addSeparator();
    fileMenu->addActions({actExport_, actPrint_});
}

void MainWindow::BuildScreen() {
    // The search box above both areas.
    searchBox_ = new QLineEdit(this);
    searchBox_->setObjectName(QStringLiteral("txtSuche"));
    searchBox_->setClearButtonEnabled(true);
    searchBox_->setPlaceholderText(
        QStringLiteral("Zahler, IBAN, Verwendungszweck oder Betrag (Strg+F)"));
    auto* label = new QLabel(QStringLiteral("&Suchen:"), this);
    label->setBuddy(searchBox_);
    // Each keystroke narrows both areas with the same text and then refreshes the totals.
    // UpdateTotals reads the box again to decide on the "Gefunden" prefix.
    connect(searchBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
        waiting_->SetSearch(text);
        refused_->SetSearch(text);
        UpdateTotals();
    });
    actFind_ = new QAction(this);
    actFind_->setShortcut(QKeySequence::Find);
    connect(actFind_, &QAction::triggered, this, [this] {
        searchBox_->setFocus(Qt::ShortcutFocusReason);
        searchBox_->selectAll();
    });
    addAction(actFind_);

    // The widget already set as central, holding both areas, is taken out and put under the search
    // row. So the areas must be built before this runs.
    QWidget* areas = takeCentralWidget();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 4, 0, 0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(9, 0, 9, 0);
    row->addWidget(label);
    row->addWidget(searchBox_, 1);
    layout->addLayout(row);
    layout->addWidget(areas, 1);
    setCentralWidget(central);
    setTabOrder(searchBox_, waitingView_);

    // Measured before RestoreLayout, so widths saved from an earlier session override the measured
    // ones.
    for (QTableView* view : {waitingView_, refusedView_}) MeasureColumns(view);
    // A long area title is cut on a narrow screen rather than widening the window beyond it;
    // its tooltip keeps it whole.
    for (auto* box : areas->findChildren<QGroupBox*>()) {
        // The minimum width is capped at 320 px. A box whose title needs less keeps its own hint.
        box->setMinimumWidth(std::min(box->minimumSizeHint().width(), 320));
        box->setToolTip(box->title().remove(QLatin1Char('&')));
    }
    statusText_->setMinimumWidth(0);
    RestoreLayout();
}

void MainWindow::RestoreLayout() {
    QSettings settings = LayoutSettings();
    settings.beginGroup(QLatin1String(kLayoutGroup));
    // restoreGeometry returns false when nothing usable was stored, for example on the first
    // start.
    const bool restored = restoreGeometry(settings.value(QStringLiteral("Fenster")).toByteArray());
    if (auto* splitter = findChild<QSplitter*>())
        splitter->restoreState(settings.value(QStringLiteral("Teiler")).toByteArray());
    waitingView_->horizontalHeader()->restoreState(
        settings.value(QStringLiteral("SpaltenOben")).toByteArray());
    refusedView_->horizontalHeader()->restoreState(
        settings.value(QStringLiteral("SpaltenUnten")).toByteArray());
    const QRect area = kmdta::ui::AvailableArea(this);
    if (!restored) {
        // Most of the screen, but not a wall of empty columns on a large one.
        kmdta::ui::FitToScreen(
            this,
            QSize(std::min(area.width() * 9 / 10, 1400), std::min(area.height() * 9 / 10, 900)),
            area);
    } else if (!kmdta::ui::FitsArea(size(), area) || !area.contains(geometry().topLeft())) {
        kmdta::ui::FitToScreen(this, size(), area);
    }
}

void MainWindow::SaveLayout() const {
    // When remembersLayout_ is false, nothing is written, and the next start uses whatever was
    // stored before.
    if (!remembersLayout_) return;
    QSettings settings = LayoutSettings();
    settings.beginGroup(QLatin1String(kLayoutGroup));
    // The keys mirror those read in RestoreLayout; renaming one on one side only loses that part
    // of the layout.
    settings.setValue(QStringLiteral("Fenster"), saveGeometry());
    if (auto* splitter = findChild<QSplitter*>())
        settings.setValue(QStringLiteral("Teiler"), splitter->saveState());
    settings.setValue(QStringLiteral("SpaltenOben"), waitingView_->horizontalHeader()->saveState());
    settings.setValue(QStringLiteral("SpaltenUnten"),
                      refusedView_->horizontalHeader()->saveState());
}

void MainWindow::UpdateTotals() {
    // searchBox_ is checked because this can run before BuildScreen has made the box. A text of
    // only spaces counts as no search.
    const bool searching = searchBox_ && !searchBox_->text().trimmed().isEmpty();
    const QString prefix = searching ? QStringLiteral("Gefunden – ") : QString();
    waitingTotals_->setText(prefix + TotalsText(*waiting_));
    refusedTotals_->setText(prefix + TotalsText(*refused_));
}

void MainWindow::AttachSkipped(QMessageBox* box) {
    // The member is cleared after the move because a moved-from vector has no guaranteed contents.
    // The next message box must not get these rows again.
    std::vector<SkippedRow> rows = std::move(pendingSkipped_);
    pendingSkipped_.clear();
    if (!rows.empty()) AddSkippedTable(box, std::move(rows));
}

bool MainWindow::ExportList(const QString& file, QString& error) const {
    const std::vector<int> columns = ShownColumns(waitingView_);
    QStringList lines;
    QStringList header{QStringLiteral("Bereich")};
    // Header texts come from model_, while the cells below come from each view's own model. Header
    // cells are guarded like text cells.
    for (int c : columns) header << CsvCell(model_->headerData(c, Qt::Horizontal).toString(), true);
    lines << header.join(QLatin1Char(';'));
    const Area areas[] = {{QStringLiteral("Für den nächsten Lauf"), waitingView_},
                          {QStringLiteral("Abgelehnt"), refusedView_}};
    for (const auto& area : areas) {
        // Rows are read through the view's model, so each area contributes what that view
        // currently lists, searched rows included.
        const QAbstractItemModel* m = area.view->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            // The area name goes in unquoted; both names are fixed texts without semicolons or
            // quotes.
            QStringList cells{area.name};
            for (int c : columns)
                cells << CsvCell(m->data(m->index(r, c)).toString(),
                                 c != DebitListModel::colAmount);
            lines << cells.join(QLatin1Char(';'));
        }
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any earlier file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    // With a byte order mark, so that a spreadsheet reads the umlauts as UTF-8.
    out.write("\xEF\xBB\xBF");
    // Every line, the last included, ends in CR LF.
    out.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

bool MainWindow::PrintList(const QString& file, QString& error) const {
    const std::vector<int> columns = ShownColumns(waitingView_);
    // The date is always written as day.month.year in German form, whatever the system locale.
    QString html = QStringLiteral("<h2>%1</h2><p>Stand: %2</p>")
                       .arg(windowTitle().toHtmlEscaped(),
                            QLocale(QLocale::German, QLocale::Germany)
                                .toString(QDate::currentDate(), QStringLiteral("dd.MM.yyyy")));
    if (!searchBox_->text().trimmed().isEmpty())
        html +=
            QStringLiteral("<p>Gefiltert nach „%1“</p>").arg(searchBox_->text().toHtmlEscaped());
    const std::pair<QString, QTableView*> areas[] = {
        {QStringLiteral("Für den nächsten Lauf"), waitingView_},
        {QStringLiteral("Abgelehnt"), refusedView_}};
    for (const auto& [name, view] : areas) {
        const QAbstractItemModel* m = view->model();
        // The totals label is taken as shown. While a search is active it already carries the
        // "Gefunden – " prefix, so the printout says the counts are filtered.
        const QLabel* totals = view == waitingView_ ? waitingTotals_ : refusedTotals_;
        html += QStringLiteral("<h3>%1</h3><p>%2</p>")
                    .arg(name.toHtmlEscaped(), totals->text().toHtmlEscaped());
        // An empty area still gets its heading and totals but no table.
        if (!m->rowCount()) continue;
        html +=
            QStringLiteral("<table border='1' cellspacing='0' cellpadding='2' width='100%'><tr>");
        for (int c : columns)
            html += QStringLiteral("<th>%1</th>")
                        .arg(model_->headerData(c, Qt::Horizontal).toString().toHtmlEscaped());
        html += QStringLiteral("</tr>");
        for (int r = 0; r < m->rowCount(); ++r) {
            html += QStringLiteral("<tr>");
            for (int c : columns)
                html +=
                    (c == DebitListModel::colAmount ? QStringLiteral("<td align='right'>%1</td>")
                                                    : QStringLiteral("<td>%1</td>"))
                        .arg(m->data(m->index(r, c)).toString().toHtmlEscaped());
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
    }
    // The folder is checked first so that a missing one gives a clear message rather than only the
    // generic failure below.
    if (!QFileInfo(file).dir().exists()) {
        error = QStringLiteral("Den Ordner von %1 gibt es nicht.").arg(file);
        return false;
    }
    // The old file is removed so that the size check below cannot pass on a leftover from an
    // earlier print.
    QFile::remove(file);
    QPdfWriter writer(file);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    writer.setTitle(windowTitle());
    writer.setCreator(QStringLiteral("kmdta"));
    QTextDocument document;
    QFont font = document.defaultFont();
    // A small font so the reason column and the others fit across a landscape A4 page.
    font.setPointSizeF(7.5);
    document.setDefaultFont(font);
    document.setHtml(html);
    document.print(&writer);
    // print reports no failure, so an empty or missing file is taken as the sign that writing
    // failed.
    if (QFileInfo(file).size() <= 0) {
        error = QStringLiteral("%1 konnte nicht geschrieben werden.").arg(file);
        return false;
    }
    return true;
}

void MainWindow::ExportListAs() {
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Liste exportieren"),
        QDir(AddonFolder()).filePath(QStringLiteral("Lastschriftliste.csv")),
        QStringLiteral("CSV-Dateien (*.csv);;Alle Dateien (*)"));
    // An empty name means the dialog was cancelled; nothing is written and no message is shown.
    if (file.isEmpty()) return;
    QString error;
    if (ExportList(file, error))
        statusText_->setText(QStringLiteral("Die Liste steht in %1.").arg(file));
    else
        host::UI().MsgBox("Die Liste wurde nicht gespeichert: " + error.toStdString(),
                          host::mb::Exclamation, "Liste exportieren");
}

void MainWindow::PrintListAs() {
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Liste als PDF drucken"),
        QDir(AddonFolder()).filePath(QStringLiteral("Lastschriftliste.pdf")),
        QStringLiteral("PDF-Dateien (*.pdf)"));
    if (file.isEmpty()) return;
    QString error;
    // Success goes to the status bar only; a failure gets a message box, with the error text from
    // PrintList.
    if (PrintList(file, error))
        statusText_->setText(QStringLiteral("Die Liste steht in %1.").arg(file));
    else
        host::UI().MsgBox("Die Liste wurde nicht gedruckt: " + error.toStdString(),
                          host::mb::Exclamation, "Liste drucken");
}

}  // namespace hostapp
