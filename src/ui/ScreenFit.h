// Windows and dialogs that fit the screen they open on: never larger than its available area
// (the screen without task bars), whatever its size or scaling, and placed inside it.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;
class QMessageBox;

namespace kmdta::ui {

// The room a window manager takes around a window (title bar and borders).
inline constexpr int kFrameWidth = 16;
inline constexpr int kFrameHeight = 40;

// The available area of the screen `widget` opens on (the primary screen without one).
QRect AvailableArea(const QWidget* widget);

// Whether a window of client size `size` fits `area` with its frame.
bool FitsArea(QSize size, const QRect& area);

// The client size for a window that would like `wanted`: at most `area` without the frame.
QSize FittedSize(QSize wanted, const QRect& area);

// The size `widget` would like: its layout's wish, and the whole content of its scroll areas.
QSize WishedSize(const QWidget* widget);

// Resizes `widget` (its layout's wish, or `wanted` when given) to fit `area` (the available area
// of its screen when empty) and centres it there.
void FitToScreen(QWidget* widget, QSize wanted = {}, QRect area = {});

// Shrinks `widget` to the available area of its screen when it is larger (never below its
// layout's least size), without moving it: a dialog calls it once its size is set, and Qt
// then places it over its parent as usual.
void LimitToScreen(QWidget* widget);

// Grows `widget` towards its wished size (WishedSize) as far as its screen allows; never
// shrinks it. A dialog whose fields scroll calls it when it is made and whenever its content
// grows, so that the fields scroll only when the screen has no more room.
void GrowToWish(QWidget* widget);

// A message box whose text is longer than a screen can show keeps the beginning in its text
// and the whole text in its details, which scroll; lines wrap at a width that fits the screen.
void LimitMessageBox(QMessageBox* box);

}  // namespace kmdta::ui
