// A one-line label for texts that change while a run goes on: a text wider than the label is
// cut with "…" instead of wrapping, and the label never widens its window. text() and the
// tooltip keep the whole text.
#pragma once

#include <QLabel>

namespace hostapp {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace hostapp
