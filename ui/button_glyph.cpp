/*
 * A child widget laid over a button that draws a grip or a filled chevron in the button's text
 * colour. It takes the disabled colour when the button is disabled. The filter it installs on the
 * button resizes it along with the button and repaints it on enable changes. Mouse events pass
 * through it to the button.
 */
#include "ui/button_glyph.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

CButtonGlyph::CButtonGlyph(QWidget* button, Shape shape) : QWidget(button), shape_(shape) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(button->rect());
    button->installEventFilter(this);
    // A child created after its parent is shown stays hidden until show() is called.
    show();
}

void CButtonGlyph::setShape(Shape shape) {
    shape_ = shape;
    update();
}

bool CButtonGlyph::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    if (watched == parent() && event->type() == QEvent::EnabledChange) update();
    // The base filter returns false, so the button still handles every event it watches.
    return QWidget::eventFilter(watched, event);
}

void CButtonGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(parentWidget()->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                          QPalette::ButtonText);
    const QPointF c = QRectF(rect()).center();
    // The drawing fits the button's height less a pixel of its frame on each side.
    const double h = std::max(3.0, height() - 4.0);
    if (shape_ == GRIP) {
        p.setPen(QPen(colour, 1));
        const double half = std::min(width() / 4.0, 12.0);
        // With h = 16, step is 5.33, so the two lines lie 2.67 pixels above and below the centre.
        const double step = std::max(1.5, h / 3.0);
        for (double dy : {-step / 2, step / 2}) p.drawLine(QPointF(c.x() - half, c.y() + dy), QPointF(c.x() + half, c.y() + dy));
        return;
    }
    const double half = h;  // a flat chevron: twice as wide as it is high
    // For CHEVRON_DOWN, the base is at c.y - h/2 and the tip at c.y + h/2, so it points down;
    // CHEVRON_UP swaps them.
    const double dy = shape_ == CHEVRON_DOWN ? h / 2 : -h / 2;
    QPainterPath path;
    path.moveTo(c.x() - half, c.y() - dy);
    path.lineTo(c.x() + half, c.y() - dy);
    path.lineTo(c.x(), c.y() + dy);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}
