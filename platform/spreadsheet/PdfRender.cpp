#include "spreadsheet/PdfRender.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "host/AutomationError.h"

namespace spreadsheet {
namespace {

constexpr const char* kSource = "PrintOut";
constexpr double kMarginMm = 15.0;
constexpr double kCellPaddingMm = 1.2;
constexpr double kRowFactor = 1.6;     // row height as a multiple of the font size
constexpr double kMinPointSize = 4.0;  // a long text is shrunk to fit down to this size

// Fonts and painting need a GUI application object; a program without a window gets one of
// its own on the offscreen platform.
void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kmdta";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

class Renderer {
public:
    Renderer(QPdfWriter& writer, QPainter& painter) : writer_(writer), painter_(painter) {}

    double Mm(double mm) const { return mm * writer_.resolution() / 25.4; }

    void Sheet(const spreadsheet::Sheet& s, bool firstPage) {
        writer_.setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (!firstPage) writer_.newPage();
        // The painter's origin is the corner of the printable area: the page margins are
        // already applied by the writer and must not be added once more.
        const QRectF page(QPointF(0, 0),
                          writer_.pageLayout().paintRectPixels(writer_.resolution()).size());
        double y = page.top();
        for (size_t r = 0; r < s.rows.size(); ++r) {
            const Row& row = s.rows[r];
            const double pt = row.pointSize > 0 ? row.pointSize : s.pointSize;
            const double height = Mm(pt * kRowFactor * 25.4 / 72.0);
            if (y + height > page.bottom() && y > page.top()) {
                writer_.newPage();
                y = page.top();
            }
            RowText(s, static_cast<int>(r + 1), page.left(), page.right(), y, height, pt, row.bold);
            if (row.lineBelow) {
                painter_.setPen(QPen(Qt::black, Mm(0.2)));
                painter_.drawLine(QPointF(page.left(), y + height),
                                  QPointF(page.left() + SheetWidth(s), y + height));
            }
            y += height;
        }
    }

private:
    double SheetWidth(const spreadsheet::Sheet& s) const {
        double w = 0;
        for (const auto& c : s.columns) w += Mm(c.widthMm);
        return w;
    }

    // Left-aligned text runs on over empty neighbours, as a spreadsheet shows it.
    void RowText(const spreadsheet::Sheet& s, int row, double x0, double xMax, double y,
                 double height, double pt, bool bold) {
        QFont font("DejaVu Sans");
        font.setPointSizeF(pt);
        font.setBold(bold);
        // No ligatures: the text taken from the PDF must read as the cell's text.
        font.setStyleStrategy(QFont::PreferNoShaping);
        painter_.setFont(font);
        painter_.setPen(Qt::black);
        const auto& cells = s.rows[static_cast<size_t>(row - 1)].cells;
        const int last = static_cast<int>(cells.size());
        double x = x0;
        std::vector<double> left(static_cast<size_t>(last) + 2, 0);
        for (int c = 1; c <= last + 1; ++c) {
            left[static_cast<size_t>(c)] = x;
            x += Mm(s.ColumnFormat(c).widthMm);
        }
        for (int c = 1; c <= last; ++c) {
            const QString text = QString::fromStdString(s.Text(row, c));
            if (text.isEmpty()) continue;
            const Column& col = s.ColumnFormat(c);
            double right = left[static_cast<size_t>(c)] + Mm(col.widthMm);
            if (col.align == Align::Left) {
                int n = c + 1;
                while (n <= last && s.Text(row, n).empty())
                    right += Mm(s.ColumnFormat(n++).widthMm);
                if (n > last) right = std::max(right, xMax);  // free to the page edge
            }
            const double pad = Mm(kCellPaddingMm);
            QRectF box(left[static_cast<size_t>(c)] + pad, y,
                       right - left[static_cast<size_t>(c)] - 2 * pad, height);
            const Qt::Alignment a = col.align == Align::Right    ? Qt::AlignRight
                                    : col.align == Align::Center ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft;
            // A text too long for its room is printed smaller until it fits, never cut: the
            // list has to show all of what went into the file.
            QFont fitted = font;
            double size = pt;
            while (size > kMinPointSize &&
                   QFontMetricsF(fitted, &writer_).horizontalAdvance(text) > box.width()) {
                size = std::max(kMinPointSize, size * 0.9);
                fitted.setPointSizeF(size);
            }
            painter_.setFont(fitted);
            painter_.drawText(box, static_cast<int>(a | Qt::AlignVCenter | Qt::TextSingleLine),
                              text);
            painter_.setFont(font);
        }
    }

    QPdfWriter& writer_;
    QPainter& painter_;
};

}  // namespace

void RenderPdf(const std::vector<Sheet>& sheets, int copies, QIODevice& out,
               const std::string& file, const std::string& title) {
    EnsureGuiApplication();
    {
        QPdfWriter writer(&out);
        writer.setTitle(QString::fromStdString(title));
        writer.setCreator("kmdta");
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                              QPageLayout::Millimeter);
        if (!sheets.empty())
            writer.setPageOrientation(sheets.front().landscape ? QPageLayout::Landscape
                                                               : QPageLayout::Portrait);
        QPainter painter;
        if (!painter.begin(&writer))
            throw host::AutomationError(
                host::err::PermissionDenied, kSource,
                "Die Druckdatei " + file + " kann nicht geschrieben werden.");
        Renderer r(writer, painter);
        bool first = true;
        for (int copy = 0; copy < copies; ++copy)
            for (const auto& s : sheets) {
                r.Sheet(s, first);
                first = false;
            }
        painter.end();
    }
    if (out.size() == 0)
        throw host::AutomationError(host::err::PermissionDenied, kSource,
                                    "Die Druckdatei " + file + " kann nicht geschrieben werden.");
}

}  // namespace spreadsheet
