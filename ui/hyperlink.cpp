/*
 * A label that acts as a link. Enter and leave events set hover, and a left click inside it sets
 * visited. Each change recomputes the text colour into the palette, with visited taking priority
 * over hover. The click calls a replaceable opener shared by every link, and shows the address in
 * a message box when the opener returns false.
 */
#include "ui/hyperlink.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

#include "platform/message_box.h"

namespace {
bool openWithDesktop(const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }

std::function<bool(const std::string&)>& opener() {
    // There is one opener for all links, made on first use.
    static std::function<bool(const std::string&)> open = openWithDesktop;
    return open;
}
}  // namespace

void CMyHyperLink::setOpener(std::function<bool(const std::string&)> open) {
    // An empty function puts back the desktop opener.
    opener() = open ? std::move(open) : openWithDesktop;
}

CMyHyperLink::CMyHyperLink(QWidget* parent) : QLabel(parent) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    applyColour();
}

QColor CMyHyperLink::currentColour() const {
    // A visited link keeps its colour even under the mouse.
    return visited ? visitedColour : hover ? hoverColour : linkColour;
}

void CMyHyperLink::applyColour() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, currentColour());
    setPalette(p);
    update();
}

void CMyHyperLink::enterEvent(QEnterEvent* event) {
    hover = true;
    applyColour();
    QLabel::enterEvent(event);
}

void CMyHyperLink::leaveEvent(QEvent* event) {
    hover = false;
    applyColour();
    QLabel::leaveEvent(event);
}

void CMyHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label, after the pointer was dragged off it, opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // The link is visited whatever the outcome.
        visited = true;
        applyColour();
        if (!opener()(url_)) platform::messageBox("No web browser could be opened. The address is :\n" + url_);
    }
    QLabel::mouseReleaseEvent(event);
}
