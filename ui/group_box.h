// A group box drawn as its dialog template places it: the frame's top line runs through
// the middle of the title, half a text line below the box's top, and the title sits on it
// over a patch of the window's background. Styles that put the title above a lowered frame
// would draw the frame through the first row of controls inside.
#pragma once

#include <QGroupBox>

class CGroupBox : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

    // The y of the frame's top line and the rectangle the title is drawn in.
    int frameTop() const;
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
};
