/*
 * Sizes and places windows against the available area of their screen. AvailableArea picks the
 * area, FittedSize clamps a client size to it minus the frame allowance, and WishedSize gives the
 * size a widget would like. FitToScreen combines them to resize and centre a new window.
 * LimitToScreen only shrinks, GrowToWish only grows, and LimitMessageBox moves overlong message
 * text into the details.
 */
#include "ui/ScreenFit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace kmdta::ui {

QRect AvailableArea(const QWidget* widget) {
    // A null widget, or one not yet on a screen, falls back to the primary screen; with no screen
    // at all a 1024×768 area at the origin is used.
    QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool FitsArea(QSize size, const QRect& area) {
    return size.width() + kFrameWidth <= area.width() &&
           size.height() + kFrameHeight <= area.height();
}

// Each dimension is clamped on its own. For example, wanting 1200×900 on a 1280×800 area gives
// min(1200, 1264)×min(900, 760) = 1200×760.
QSize FittedSize(QSize wanted, const QRect& area) {
    return {std::min(wanted.width(), area.width() - kFrameWidth),
            std::min(wanted.height(), area.height() - kFrameHeight)};
}

QSize WishedSize(const QWidget* widget) {
    QSize wanted = widget->sizeHint().expandedTo(widget->minimumSizeHint());
    // A scroll area asks for less than its content would like; the window gives it that room
    // when the screen has it.
    for (const auto* scroll : widget->findChildren<QScrollArea*>()) {
        // Only visible, resizable scroll areas that have content count, since only those grow
        // their content along with the window.
        if (!scroll->widget() || !scroll->widgetResizable() || !scroll->isVisibleTo(widget))
            continue;
        const int frame = 2 * scroll->frameWidth();
        // The extra room is what the content plus the scroll frame asks for beyond the scroll
        // area's own hint; a negative difference becomes zero, so it never reduces the wish.
        const QSize extra = scroll->widget()->sizeHint() + QSize(frame, frame) - scroll->sizeHint();
        wanted += extra.expandedTo(QSize(0, 0));
    }
    return wanted;
}

void FitToScreen(QWidget* widget, QSize wanted, QRect area) {
    if (area.isEmpty()) area = AvailableArea(widget);
    if (!wanted.isValid()) wanted = WishedSize(widget);
    const QSize size = FittedSize(wanted, area);
    widget->resize(size);
    // Vertical centring also leaves room for the frame height, so the title bar stays inside, and
    // never goes above the area's top. For example, an area 800 high and a size 700 high give (800
    // − 700 − 40) / 2 = 30.
    const QRect placed(
        QPoint(area.x() + (area.width() - size.width()) / 2,
               area.y() + std::max(0, (area.height() - size.height() - kFrameHeight) / 2)),
        size);
    widget->move(placed.topLeft());
}

void LimitToScreen(QWidget* widget) {
    const QSize fitted = FittedSize(widget->size(), AvailableArea(widget));
    // The widget never shrinks below its layout's minimum size hint, so a large minimum can still
    // exceed the area.
    if (fitted != widget->size()) widget->resize(fitted.expandedTo(widget->minimumSizeHint()));
}

void GrowToWish(QWidget* widget) {
    // Activating the layout first makes the size hints reflect the current content.
    if (widget->layout()) widget->layout()->activate();
    const QSize fitted = FittedSize(WishedSize(widget), AvailableArea(widget));
    const QSize grown = widget->size().expandedTo(fitted);
    if (grown != widget->size()) widget->resize(grown);
}

void LimitMessageBox(QMessageBox* box) {
    const QRect area = AvailableArea(box);
    // The text label wraps within two thirds of the screen's width.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setWordWrap(true);
        // The label is at least 300 pixels wide, even on narrow screens.
        label->setMaximumWidth(std::max(300, area.width() * 2 / 3));
    }
    const int lineHeight = box->fontMetrics().lineSpacing();
    // The lines that fit beside the icon, the buttons and the details button.
    const int maxLines = std::max(5, (area.height() - kFrameHeight - 12 * lineHeight) / lineHeight);
    const QString text = box->text();
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= maxLines) return;
    // The text keeps maxLines − 1 lines plus the note line. For example, 50 lines with maxLines 35
    // keep 34 lines and report 16 more.
    box->setText(lines.mid(0, maxLines - 1).join(QLatin1Char('\n')) +
                 QStringLiteral("\n… und %1 weitere Zeilen (unter „Details“)")
                     .arg(QLocale().toString(lines.size() - maxLines + 1)));
    // The unshortened text becomes the details.
    box->setDetailedText(text);
}

}  // namespace kmdta::ui
