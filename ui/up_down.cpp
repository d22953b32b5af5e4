/*
 * A two-arrow spin widget for an integer kept as text in a buddy line edit. A click on the upper
 * or lower half, or Up or Down typed in the buddy, steps the value by one, clamped to the range.
 * The new value is written back into the buddy.
 */
#include "ui/up_down.h"

#include <QKeyEvent>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

// Taking no focus keeps the keyboard in the buddy.
CUpDown::CUpDown(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void CUpDown::setBuddy(QLineEdit* buddy) {
    buddy_ = buddy;
    buddy_->installEventFilter(this);
}

void CUpDown::setRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
}

void CUpDown::setPos(int position) {
    // Clamping between min and max accepts the bounds in either order.
    position_ = std::clamp(position, std::min(lower_, upper_), std::max(lower_, upper_));
    if (buddy_) buddy_->setText(QString::number(position_));
}

int CUpDown::getPos32() const {
    if (!buddy_) return position_;
    bool ok = false;
    const int value = buddy_->text().trimmed().toInt(&ok);
    // Unparsable or out-of-range text sets bit 16 and keeps the last position in the low bits:
    // with position 5 the result is 65541.
    if (!ok || value < lower_ || value > upper_) return (1 << 16) | (position_ & 0xFFFF);
    return value & 0xFFFF;
}

void CUpDown::stepBy(int steps) {
    // When bit 16 is set, the step starts from the last position instead of the buddy's text.
    const int current = getPos32() >> 16 ? position_ : getPos32();
    setPos(current + steps);
}

void CUpDown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton option;
    option.initFrom(this);
    const QRect up(0, 0, width(), height() / 2), down(0, height() / 2, width(), height() - height() / 2);
    for (const QRect& r : {up, down}) {
        option.rect = r;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
    }
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = up.adjusted(2, 1, -2, -1);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowUp, &arrow, &p, this);
    arrow.rect = down.adjusted(2, 1, -2, -1);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
}

void CUpDown::mousePressEvent(QMouseEvent* event) {
    // A click on the upper half steps up; anywhere else steps down.
    stepBy(event->position().y() < height() / 2 ? 1 : -1);
}

bool CUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            // Returning true keeps the arrow key from reaching the line edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
