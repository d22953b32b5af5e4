// A static text that is a link: underlined, blue, red while the mouse is over it, dark
// blue once clicked; a pointing-hand cursor; a click opens its address with the desktop.
#pragma once

#include <QColor>
#include <QLabel>
#include <functional>
#include <string>

class CMyHyperLink : public QLabel {
    Q_OBJECT
public:
    explicit CMyHyperLink(QWidget* parent = nullptr);

    void setURL(const std::string& url) { url_ = url; }
    const std::string& url() const { return url_; }
    QColor currentColour() const;

    bool hover = false;
    bool visited = false;
    static inline const QColor linkColour{0, 0, 255};
    static inline const QColor hoverColour{255, 0, 0};
    static inline const QColor visitedColour{5, 34, 143};

    // How addresses are opened, true when a browser took it; tests record them instead of
    // starting a browser. When none can be opened, a message box shows the address so
    // that it can be copied.
    static void setOpener(std::function<bool(const std::string&)> opener);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyColour();
    std::string url_;
};
