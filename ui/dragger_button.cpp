/*
 * A button that tracks a vertical drag. On a left press it records the start point and shows a
 * Tracker (a child of the top-level window) over the button, then grabs the mouse. Each move
 * shifts the tracker by the pointer's vertical change. On release it hides the tracker, posts the
 * distance if any, and ends the drag.
 */
#include "ui/dragger_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The tracking rectangle: an outline 3 pixels wide in RGB(150, 150, 150), 2 pixels inside
// the button's rectangle, shown above the window's other controls.
class Tracker : public QWidget {
public:
    explicit Tracker(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(QColor(150, 150, 150), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
};

}  // namespace

CDraggerButton::CDraggerButton(QWidget* parent) : QPushButton(parent) {
    setCursor(Qt::SizeVerCursor);
    setAutoDefault(false);
}

// The tracker's parent is the window, not this button, so it would outlive the button. QPointer
// reads null if the window has already deleted it.
CDraggerButton::~CDraggerButton() { delete tracker_.data(); }

void CDraggerButton::mousePressEvent(QMouseEvent* event) {
    // A second press during a drag does not restart it.
    if (!dragging && event->button() == Qt::LeftButton) {
        dragStart = event->position().toPoint();
        dragging = true;
        QWidget* top = window();
        // The rectangle is in window coordinates because the tracker is a child of the window.
        buttonRect = QRect(mapTo(top, QPoint(0, 0)), size());
        if (!tracker_) tracker_ = new Tracker(top);
        trackRect = buttonRect;
        tracker_->setGeometry(trackRect);
        tracker_->show();
        tracker_->raise();
        // The grab sends moves and the release here even when the pointer leaves the button.
        grabMouse();
    }
    QPushButton::mousePressEvent(event);
}

void CDraggerButton::mouseMoveEvent(QMouseEvent* event) {
    if (dragging && tracker_) {
        // The button does not move, so the change in button-local y is the pointer's travel. A
        // press at y 5 and a move to y 45 put the tracker 40 pixels lower.
        trackRect = buttonRect.translated(0, event->position().toPoint().y() - dragStart.y());
        tracker_->setGeometry(trackRect);
    }
    QPushButton::mouseMoveEvent(event);
}

void CDraggerButton::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging && event->button() == Qt::LeftButton) {
        if (tracker_) tracker_->hide();
        const int y = event->position().toPoint().y();
        if (y != dragStart.y()) {
            if (parentTarget_)
                parentTarget_->post(platform::WM_SPLITTER_MOVED, platform::WPARAM(platform::LPARAM(dragStart.y() - y)), 0);
            dragStart = event->position().toPoint();
        }
    }
    // Any left release ends the drag and releases the mouse, even if the press did not start one.
    if (event->button() == Qt::LeftButton) {
        dragging = false;
        releaseMouse();
    }
    QPushButton::mouseReleaseEvent(event);
}
