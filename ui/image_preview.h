// Shows one image inside a two-pixel sunken frame on a grey pane: either the whole
// image scaled to fit (FIT_TO_PANE) or at actual size (ACTUAL_SIZE), panned by dragging
// with the left button under a hand cursor. Qt paints widgets double-buffered, so the
// pane never flickers.
#pragma once

#include <FreeImagePlus.h>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>

#include "core/bitmap.h"
#include "ui/latest_work.h"

// A preview's decode of a photo file, on any thread: null when it cannot be decoded.
BitmapPtr decodePreview(const std::string& path, bool upright);

class CImagePreview : public QWidget {
    Q_OBJECT
public:
    enum DisplayMode { ACTUAL_SIZE = 0, FIT_TO_PANE = 1 };

    explicit CImagePreview(QWidget* parent = nullptr);

    // Loads the file itself (fast JPEG decoding) and shows it; a file that cannot be
    // loaded leaves an empty pane. Pan returns to the top-left corner.
    void setImageFile(const std::string& path);
    // The same, decoded on a worker: the pane is empty under a busy cursor until the image
    // arrives. A later call or clear() drops an image still on its way.
    void loadImageFile(const std::string& path);
    // Whether photos are shown upright by their EXIF orientation (the default).
    void setUpright(bool upright) { upright_ = upright; }
    bool loading() const { return loader_.busy(); }
    // Shows nothing (frame and grey pane) and forgets an image on its way.
    void clear();
    // A busy cursor over the pane while its owner computes what it will show.
    void setBusy(bool busy);
    // A line painted over the pane, to say why it shows what it shows; empty for none.
    void setNote(const QString& note);
    const QString& note() const { return note_; }
    // Shows an image the caller owns and keeps alive; an image without a bitmap changes
    // nothing. The caller that changes the bitmap in place calls imageChanged().
    void setImage(fipImage* image);
    void imageChanged();

    void setDisplayMode(DisplayMode mode);
    DisplayMode displayMode() const { return mode_; }

    // The pane inside the frame, and where the fitted image goes in it.
    QRect paneRect() const;
    static QRect fittedRect(const QRect& pane, int imageWidth, int imageHeight);
    // Clamps the pan position into the image for a pane of the given size.
    static void clampPan(int& panX, int& panY, int paneWidth, int paneHeight, int imageWidth, int imageHeight);

    int panX = 0, panY = 0;
    bool dragging = false;
    fipImage* shownImage() const { return shown_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const QImage& cachedImage();
    void updateCursor();
    void takeLoaded(FIBITMAP* bitmap, const QImage& converted = {});
    void drawImage(QPainter& painter, const QRect& pane);

    DisplayMode mode_ = FIT_TO_PANE;
    fipImage ownImage_;
    fipImage* shown_ = nullptr;
    QImage cache_;
    QImage fitted_;  // cache_ scaled to the fitted rectangle, made once per size
    FIBITMAP* cachedFrom_ = nullptr;
    int lastMouseX_ = 0, lastMouseY_ = 0;
    bool busy_ = false;
    QString note_;
    bool upright_ = true;
    CLatestWork loader_{this};
};

// The hand cursor of the actual-size preview: 32x32, hot spot (16, 14).
QCursor handCursor();
