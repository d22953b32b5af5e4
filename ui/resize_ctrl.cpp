/*
 * Makes a dialog designed at a fixed size follow its resizing. create stores the parent and a
 * fresh CResizeLayout; add and remove register widgets under their address as the layout's key.
 * setEnabled lifts the fixed size and installs this object as the parent's event filter, so each
 * Resize of the parent runs applyLayout and re-places the grip. create must come first: without a
 * parent, setEnabled returns false.
 */
#include "ui/resize_ctrl.h"

#include <QEvent>
#include <QResizeEvent>

// Disabling removes the filter and freezes the parent at its present size; it does nothing when
// the control was never enabled or the parent is gone.
CResizeCtrl::~CResizeCtrl() { setEnabled(false); }

bool CResizeCtrl::create(QWidget* parent, bool enable, int maxPart) {
    // Only the first call takes effect; a second call returns false and changes nothing.
    if (created_) return false;
    created_ = true;
    parent_ = parent;
    layout_ = CResizeLayout(maxPart);
    if (enable) setEnabled(true);
    return true;
}

bool CResizeCtrl::add(QWidget* control, int left, int top, int width, int height) {
    // A null widget is refused here, before the layout sees a zero key.
    return control && layout_.add(reinterpret_cast<std::uintptr_t>(control), left, top, width, height);
}

bool CResizeCtrl::remove(QWidget* control) {
    return control && layout_.remove(reinterpret_cast<std::uintptr_t>(control));
}

bool CResizeCtrl::setEnabled(bool enable) {
    if (enable == enabled_ || !parent_) return false;
    enabled_ = enable;
    if (enable) {
        // A sizing border: the fixed size becomes a minimum of nothing and no maximum.
        const QSize client = parent_->size();
        parent_->setMinimumSize(0, 0);
        parent_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // The present size becomes the layout's starting point, so the first resize moves controls
        // by the change from here: 400 to 420 wide is dx 20, not 420.
        parent_->resize(client);
        layout_.lastClientWidth = client.width();
        layout_.lastClientHeight = client.height();
        parent_->installEventFilter(this);
    } else {
        parent_->removeEventFilter(this);
        // Disabling fixes the dialog at whatever size it has now.
        parent_->setFixedSize(parent_->size());
    }
    placeGrip();
    return true;
}

void CResizeCtrl::setGripVisible(bool visible) {
    if (visible == gripVisible_) return;
    gripVisible_ = visible;
    placeGrip();
}

void CResizeCtrl::setMinTrackToCurrent() {
    if (parent_) parent_->setMinimumSize(parent_->size());
}

void CResizeCtrl::placeGrip() {
    if (!parent_) return;
    if (!grip_) {
        grip_ = new QSizeGrip(parent_);
        grip_->hide();
    }
    // The grip shows only when it is both requested and resizing is enabled.
    const bool show = gripVisible_ && enabled_;
    grip_->setVisible(show);
    if (show) {
        const QSize s = grip_->sizeHint();
        grip_->setGeometry(parent_->width() - s.width(), parent_->height() - s.height(), s.width(), s.height());
        grip_->raise();
    }
}

bool CResizeCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent_ && event->type() == QEvent::Resize) {
        applyLayout();
        placeGrip();
    }
    // The event is never consumed, so the parent still handles its own resize.
    return QObject::eventFilter(watched, event);
}

void CResizeCtrl::applyLayout() {
    const auto moves = layout_.layout(parent_->width(), parent_->height(), [](std::uintptr_t control) {
        const QRect g = reinterpret_cast<QWidget*>(control)->geometry();
        return LayoutRect{g.x(), g.y(), g.width(), g.height()};
    });
    if (moves.empty()) return;
    // All moves of one layout together, painted once.
    parent_->setUpdatesEnabled(false);
    for (const auto& [control, r] : moves) reinterpret_cast<QWidget*>(control)->setGeometry(r.left, r.top, r.width, r.height);
    parent_->setUpdatesEnabled(true);
}
