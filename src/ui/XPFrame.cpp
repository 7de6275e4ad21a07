#include "ui/XPFrame.h"

#include <QEvent>
#include <QHash>
#include <QImage>
#include <QKeySequence>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace kmdta::ui {

namespace {
struct ModeMetrics {
    int textLeft;
    int textMargin;
};
constexpr ModeMetrics kThemed{9, 2};
constexpr ModeMetrics kClassic{4, 1};

// Some styles draw their group-box frame a little below the top of the rectangle they are
// given (room for a title of their own). The offset is measured once per style by drawing
// the frame into a transparent picture, so the frame line lands where the caption wants it.
int ThemedFrameOffset(const QStyle* style, const QWidget* widget) {
    static QHash<const QStyle*, int> cache;
    if (auto it = cache.constFind(style); it != cache.constEnd()) return *it;
    QImage probe(64, 96, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter p(&probe);
        QStyleOptionFrame opt;
        opt.initFrom(widget);
        opt.rect = probe.rect();
        opt.lineWidth = 1;
        style->drawPrimitive(QStyle::PE_FrameGroupBox, &opt, &p, nullptr);
    }
    int offset = 0;
    for (int y = 0; y < probe.height() / 2 && offset == 0; ++y) {
        bool drawn = false;
        for (int x = 0; x < probe.width() && !drawn; ++x) drawn = qAlpha(probe.pixel(x, y)) > 0;
        if (drawn) offset = y == 0 ? -1 : y;
    }
    offset = std::max(offset, 0);
    cache.insert(style, offset);
    return offset;
}
}  // namespace

XPFrame::XPFrame(QWidget* parent) : QWidget(parent) {
    connect(this, &QObject::objectNameChanged, this, [this] {
        if (!msCaption) CaptionChanged();
    });
    CaptionChanged();
}

QString XPFrame::Caption() const { return msCaption ? *msCaption : objectName(); }

void XPFrame::SetCaption(const QString& caption) {
    msCaption = caption;
    CaptionChanged();
}

void XPFrame::SetEnabled(bool enabled) {
    setEnabled(enabled);
    update();
}

bool XPFrame::Themed() const {
    return style()->name().compare("windows", Qt::CaseInsensitive) != 0;
}

QString XPFrame::MeasuredText() const {
    QString text = Caption();
    text.remove(QLatin1Char('&'));
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

XPFrame::Geometry XPFrame::Layout() const {
    const ModeMetrics m = Themed() ? kThemed : kClassic;
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(MeasuredText());
    const int h = fm.height();
    Geometry g;
    g.textLeft = m.textLeft;
    g.textMargin = m.textMargin;
    // Half the caption height, rounded to the nearest integer with halves to the even one.
    const int top = static_cast<int>(std::nearbyint(h / 2.0));
    g.frame = QRect(QPoint(0, top), QPoint(width() - 1, height() - 1));
    g.caption = QRect(m.textLeft, 0, w, h);
    g.gap = QRect(m.textLeft - m.textMargin, 0, w + 2 * m.textMargin, h);
    return g;
}

QSize XPFrame::minimumSizeHint() const {
    const QFontMetrics fm(font());
    const QSize caption(fm.horizontalAdvance(MeasuredText()) + 2 * kThemed.textLeft,
                        fm.height() + 8);
    return QWidget::minimumSizeHint().expandedTo(caption);
}

void XPFrame::paintEvent(QPaintEvent*) {
    // A failing redraw leaves the surface as it is; nothing is reported.
    try {
        QPainter p(this);
        const Geometry g = Layout();
        const QString caption = Caption();
        const bool enabled = isEnabled();
        const QPalette& pal = palette();

        if (Themed()) {
            QStyleOptionFrame opt;
            opt.initFrom(this);
            opt.rect = g.frame.adjusted(0, -ThemedFrameOffset(style(), this), 0, 0);
            opt.lineWidth = 1;
            opt.midLineWidth = 0;
            opt.features = QStyleOptionFrame::None;
            style()->drawPrimitive(QStyle::PE_FrameGroupBox, &opt, &p, nullptr);
            if (!caption.isEmpty()) {
                p.fillRect(g.gap, pal.brush(backgroundRole()));
                style()->drawItemText(&p, g.caption, Qt::AlignLeft | Qt::TextShowMnemonic, pal,
                                      enabled, caption, QPalette::WindowText);
            }
            return;
        }

        // Classic etched edge: a shadow line with a highlight line one pixel inside it.
        const QRect r = g.frame;
        p.setPen(pal.color(QPalette::Dark));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 2, r.top() + 1);
        p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 2);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        if (caption.isEmpty()) return;
        p.fillRect(g.gap, pal.brush(backgroundRole()));
        const int flags = Qt::AlignLeft | Qt::TextShowMnemonic;
        if (enabled) {
            p.setPen(pal.color(QPalette::Active, QPalette::WindowText));
            p.drawText(g.caption, flags, caption);
        } else {
            // Disabled: embossed, a highlight copy one pixel down and right under a shadow copy.
            p.setPen(pal.color(QPalette::Light));
            p.drawText(g.caption.translated(1, 1), flags, caption);
            p.setPen(pal.color(QPalette::Dark));
            p.drawText(g.caption, flags, caption);
        }
    } catch (...) {
    }
}

void XPFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        CaptionChanged();
    QWidget::changeEvent(event);
}

bool XPFrame::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut &&
        static_cast<QShortcutEvent*>(event)->shortcutId() == mlShortcut) {
        // The accelerator moves the focus to the first control inside the frame.
        for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
            if (isAncestorOf(w) && w->isEnabled() && w->isVisible() &&
                (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::ShortcutFocusReason);
                break;
            }
        }
        return true;
    }
    return QWidget::event(event);
}

void XPFrame::CaptionChanged() {
    if (mlShortcut) releaseShortcut(mlShortcut);
    mlShortcut = 0;
    const QKeySequence key = QKeySequence::mnemonic(Caption());
    if (!key.isEmpty()) mlShortcut = grabShortcut(key);

    // Children sit below the caption and inside the frame line.
    const int h = QFontMetrics(font()).height();
    setContentsMargins(8, Caption().isEmpty() ? h / 2 + 8 : h + 4, 8, 8);
    updateGeometry();
    update();
}

}  // namespace kmdta::ui
