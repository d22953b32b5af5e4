// The splitter between the list and the preview: a text-less button that the user drags
// up or down. A grey rectangle the size of the button follows the pointer vertically;
// on release the button posts WM_SPLITTER_MOVED (wParam = start y - release y, positive
// upwards) to its parent. It never moves anything itself.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QRect>

#include "platform/messages.h"

class CDraggerButton : public QPushButton {
    Q_OBJECT
public:
    explicit CDraggerButton(QWidget* parent = nullptr);
    ~CDraggerButton() override;

    void setParentTarget(platform::MessageTarget* target) { parentTarget_ = target; }

    bool dragging = false;
    QPoint dragStart;
    QRect buttonRect;  // in the top-level window's coordinates, when the drag began
    QRect trackRect;   // where the tracker is shown
    QWidget* tracker() const { return tracker_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    platform::MessageTarget* parentTarget_ = nullptr;
    QPointer<QWidget> tracker_;
};
