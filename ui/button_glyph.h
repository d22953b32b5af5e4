// A small drawing on top of a text-less button, so that the button shows what it does:
// a chevron for the preview toggle (down: hide the pane, up: show it) and a grip for the
// splitter. It follows the button's size and lets every mouse event through.
#pragma once

#include <QWidget>

class CButtonGlyph : public QWidget {
    Q_OBJECT
public:
    enum Shape { CHEVRON_DOWN, CHEVRON_UP, GRIP };
    CButtonGlyph(QWidget* button, Shape shape);

    void setShape(Shape shape);
    Shape shape() const { return shape_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    Shape shape_;
};
