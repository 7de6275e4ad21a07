// The themed frame: geometry in both modes, the caption gap, the accelerator, the disabled
// caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "ui/QtUserInteraction.h"
#include "ui/XPFrame.h"

namespace kmdta::ui {
namespace {

// The fixture keeps the QStyle in style_ because setStyle does not take ownership, so the style
// has to outlive the frame built with it.
class XPFrameTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(true); }

    // A top-level frame in the given widget style.
    std::unique_ptr<XPFrame> Make(const char* style, const QString& caption) {
        // The reset deletes the style from the previous Make. The loops below allow this because
        // each frame is destroyed at the end of its own iteration, before the next Make call.
        style_.reset(QStyleFactory::create(style));
        auto f = std::make_unique<XPFrame>();
        f->setStyle(style_.get());
        f->SetCaption(caption);
        // The 220x90 outer size is why the geometry test expects the frame rectangle to end at
        // x=219 and y=89.
        f->resize(220, 90);
        return f;
    }
    // grab() paints the widget offscreen, so the pixel tests need no shown window.
    static QImage Render(QWidget& w) { return w.grab().toImage(); }

    std::unique_ptr<QStyle> style_;
};

// Fusion must yield the themed layout and Windows the classic one. Each case gives the caption's
// left offset and the padding the gap adds on each side of the caption.
TEST_F(XPFrameTest, GeometryOfThemedAndClassicMode) {
    struct Case {
        const char* style;
        bool themed;
        int textLeft;
        int textMargin;
    };
    for (const Case& c : {Case{"Fusion", true, 9, 2}, Case{"Windows", false, 4, 1}}) {
        SCOPED_TRACE(c.style);
        auto f = Make(c.style, "&Mandat");
        EXPECT_EQ(f->Themed(), c.themed);
        const QFontMetrics fm(f->font());
        const auto g = f->Layout();
        EXPECT_EQ(g.textLeft, c.textLeft);
        EXPECT_EQ(g.textMargin, c.textMargin);
        // The caption width is measured without the "&", because that character marks the
        // accelerator and is not drawn.
        EXPECT_EQ(g.caption, QRect(c.textLeft, 0, fm.horizontalAdvance("Mandat"), fm.height()));
        // The gap is the caption widened by textMargin on both sides; in themed mode it starts at
        // x=7, two pixels left of the caption.
        EXPECT_EQ(g.gap, g.caption.adjusted(-c.textMargin, 0, c.textMargin, 0));
        // The frame line starts half a text height down, rounded; a text height of 16 puts it at
        // y=8.
        EXPECT_EQ(g.frame.top(), static_cast<int>(std::nearbyint(fm.height() / 2.0)));
        EXPECT_EQ(g.frame.left(), 0);
        EXPECT_EQ(g.frame.right(), 219);
        EXPECT_EQ(g.frame.bottom(), 89);
    }
}

TEST_F(XPFrameTest, CaptionLeavesAGapInTheFrameLine) {
    for (const char* style : {"Windows", "Fusion"}) {
        SCOPED_TRACE(style);
        auto f = Make(style, "&Wählen Sie aus");
        const QImage img = Render(*f);
        const auto g = f->Layout();
        const QColor background = f->palette().color(f->backgroundRole());
        // Find the drawn top line to the right of the caption.
        int line = -1;
        // Scans the column twelve pixels right of the gap from the top down to the caption's
        // bottom. The first pixel that is not background marks the row of the drawn top line.
        for (int y = 0; y < g.caption.bottom() && line < 0; ++y)
            if (img.pixelColor(g.gap.right() + 12, y) != background) line = y;
        ASSERT_GE(line, 0);
        // On that row every pixel from the gap's left edge up to the caption start must stay
        // background, which shows the line is broken before the text.
        for (int x = g.gap.left(); x < g.caption.left(); ++x)
            EXPECT_EQ(img.pixelColor(x, line), background) << x;
        // Two pixels left of the gap the line must be drawn again.
        EXPECT_NE(img.pixelColor(g.gap.left() - 2, line), background);
    }
}

// An empty caption still reserves the width of one blank, so the top line stays half a text height
// down. Pixels x=2 to 59 on that row must all differ from the background.
TEST_F(XPFrameTest, EmptyCaptionDrawsAnUnbrokenLineHalfABlankDown) {
    auto f = Make("Windows", "");
    const auto g = f->Layout();
    EXPECT_EQ(g.caption.width(), QFontMetrics(f->font()).horizontalAdvance(" "));
    const QImage img = Render(*f);
    const QColor background = f->palette().color(f->backgroundRole());
    for (int x = 2; x < 60; ++x) EXPECT_NE(img.pixelColor(x, g.frame.top()), background) << x;
}

// Without SetCaption the caption reads back the object name. An explicit empty caption is then
// kept as "" and is not replaced by the name.
TEST_F(XPFrameTest, CaptionDefaultsToTheControlName) {
    XPFrame f;
    f.setObjectName("XPFrame1");
    EXPECT_EQ(f.Caption(), "XPFrame1");
    f.SetCaption("");
    EXPECT_EQ(f.Caption(), "");
}

TEST_F(XPFrameTest, DisabledCaptionLooksDifferent) {
    for (const char* style : {"Windows", "Fusion"}) {
        SCOPED_TRACE(style);
        auto f = Make(style, "Wählen Sie aus");
        const QImage enabled = Render(*f);
        f->SetEnabled(false);
        EXPECT_FALSE(f->Enabled());
        const QImage disabled = Render(*f);
        const QRect caption = f->Layout().caption;
        // Only the caption rectangle is compared between the two renders, so changes elsewhere in
        // the frame do not count.
        EXPECT_NE(enabled.copy(caption), disabled.copy(caption));
    }
}

// Alt+W matches the "&W" of the caption. Focus must move from the line edit outside into the
// frame, where the only focusable widget is the inner line edit.
TEST_F(XPFrameTest, AcceleratorMovesTheFocusIntoTheFrame) {
    QWidget window;
    auto* outside = new QLineEdit(&window);
    auto* frame = new XPFrame(&window);
    frame->SetCaption("&Wählen Sie aus");
    auto* inside = new QLineEdit(frame);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(outside);
    layout->addWidget(frame);
    (new QVBoxLayout(frame))->addWidget(inside);
    window.show();
    QApplication::setActiveWindow(&window);
    // Key presses reach the accelerator only while the window is active, so the test waits for
    // activation before it sends Alt+W.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    outside->setFocus();
    QTest::keyClick(&window, Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(inside->hasFocus());
}

}  // namespace
}  // namespace kmdta::ui
