/*
 * Paints the group box itself. An etched rectangle starts at half the font height and a title
 * patch is laid over its top line. Both positions come from frameTop and titleRect.
 */
#include "ui/group_box.h"

#include <QPainter>
#include <QStyle>

// Example: a 13-pixel font puts the line at y 6.
int CGroupBox::frameTop() const { return fontMetrics().height() / 2; }

QRect CGroupBox::titleRect() const {
    const QFontMetrics m = fontMetrics();
    if (title().isEmpty()) return {};
    const int left = m.averageCharWidth();
    // '&' marks a mnemonic and is not drawn, so it adds no width; 4 pixels pad the text.
    const int w = m.horizontalAdvance(QString(title()).remove(u'&')) + 4;
    // The title is capped so it leaves one average character width on both sides; a 100-pixel box
    // with a 6-pixel indent allows at most 88.
    return QRect(left, 0, std::min(w, width() - 2 * left), m.height());
}

void CGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const int top = frameTop(), right = width() - 1, bottom = height() - 1;
    // An etched frame: a dark line with a light one below and right of it.
    const QRect dark(0, top, right, bottom - top);
    p.setPen(pal.color(QPalette::Light));
    // The light line is drawn first, one pixel down and right, so the dark line drawn next lies on
    // top where they overlap.
    p.drawRect(dark.translated(1, 1));
    p.setPen(pal.color(isEnabled() ? QPalette::Mid : QPalette::Midlight));
    p.drawRect(dark);
    const QRect title = titleRect();
    if (title.isEmpty()) return;
    p.fillRect(title, pal.color(QPalette::Window));
    style()->drawItemText(&p, title, Qt::AlignCenter | Qt::TextShowMnemonic, pal, isEnabled(), this->title(),
                          QPalette::WindowText);
}
