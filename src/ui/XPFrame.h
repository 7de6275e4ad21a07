// A group frame with a caption: drawn with the group-box frame of the current widget style
// when the style is themed, as the classic etched frame otherwise. "&" in the caption marks
// the accelerator letter; the accelerator moves the focus into the frame. The frame line
// has a gap where the caption stands.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

namespace kmdta::ui {

class XPFrame : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)

public:
    explicit XPFrame(QWidget* parent = nullptr);

    // Until a caption is set, the caption is the control's own name (such as "XPFrame1").
    QString Caption() const;
    void SetCaption(const QString& caption);

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);

    // True when the widget style draws themed frames; the classic "windows" style does not.
    bool Themed() const;

    // Geometry of the last redraw, in pixels of the control's surface.
    struct Geometry {
        int textLeft = 0;    // 9 themed, 4 classic
        int textMargin = 0;  // 2 themed, 1 classic
        QRect frame;         // frame line
        QRect caption;       // caption text
        QRect gap;           // caption area kept free of the frame line
    };
    Geometry Layout() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString MeasuredText() const;
    void CaptionChanged();

    std::optional<QString> msCaption;
    int mlShortcut = 0;
};

}  // namespace kmdta::ui
