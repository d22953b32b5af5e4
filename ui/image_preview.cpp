/*
 * Shows one photo in a framed pane, either scaled to fit or at actual size with panning. The image
 * comes from a decode on this thread, a decode on the worker through loader_, or a fipImage the
 * caller owns. Each path ends by pointing shown_ at the image to paint, and decoded bitmaps live
 * in ownImage_. Painting converts the shown bitmap to a QImage through cachedImage(), keyed by the
 * bitmap's address in cachedFrom_, so every path that frees or changes a bitmap resets
 * cachedFrom_. At actual size only the visible rectangle is converted, and panX and panY are
 * clamped at each paint.
 */
#include "ui/image_preview.h"

#include "core/jpeg_decode.h"
#include "core/orientation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "res/hand_cursor.xpm"
#include "ui/bitmap_draw.h"

QCursor handCursor() {
    // A function-local static, built on the first call; since it makes a QPixmap, that call has to
    // come after the QApplication exists.
    static const QCursor cursor(QPixmap(hand_cursor_xpm), 16, 14);
    return cursor;
}

BitmapPtr decodePreview(const std::string& path, bool upright) {
    // The batch's own checks (a regular file, the pixel limit), fast decoding, and the
    // photo turned as its EXIF orientation says when photos are shown upright.
    CDecodeResult decoded = decodeJpeg(path, JPEG_FAST);
    // The decoded bitmap is returned as it is when decoding failed, when turning is off, or when
    // the orientation needs no turn (normalised value 1); otherwise applyOrientation makes the
    // turned bitmap.
    if (!decoded.bitmap || !upright || normalisedOrientation(decoded.orientation) == 1) return std::move(decoded.bitmap);
    return applyOrientation(decoded.bitmap.get(), decoded.orientation);
}

CImagePreview::CImagePreview(QWidget* parent) : QWidget(parent) {
    // paintEvent covers every pixel with the frame and the grey pane, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void CImagePreview::setImageFile(const std::string& path) {
    // Cancelled first, so that an earlier loadImageFile result still on its way cannot later
    // replace this image.
    loader_.cancel();
    ownImage_.clear();
    if (BitmapPtr loaded = decodePreview(path, upright_)) ownImage_ = loaded.release();  // fipImage takes ownership
    // Set even when decoding failed; drawImage then finds an invalid image and leaves the pane
    // empty.
    shown_ = &ownImage_;
    // Needed even if the new bitmap lands at the freed one's address, or the old conversion would
    // be painted.
    cachedFrom_ = nullptr;
    panX = panY = 0;
    updateCursor();
    update();
}

void CImagePreview::loadImageFile(const std::string& path) {
    // Empties the pane at once, so the previous photo is not shown while the new one decodes.
    takeLoaded(nullptr);
    // Mode and orientation are captured at request time; the QImage is made on the worker only if
    // the pane is in fit mode then.
    loader_.run([this, path, fit = mode_ == FIT_TO_PANE, upright = upright_]() -> CLatestWork::Deliver {
        // Shared, since a Deliver is copied; the bitmap is freed if it is never delivered.
        auto loaded = std::make_shared<BitmapPtr>(decodePreview(path, upright));
        // The pixels for painting are made here too: for a photo of many megapixels that
        // copy alone would hold up the window.
        QImage converted = fit ? toQImage(loaded->get()) : QImage();
        // Runs on the widget's thread only if no newer request or cancel came first; until
        // release() hands it to takeLoaded, the shared pointer owns the bitmap.
        return [this, loaded, converted] { takeLoaded(loaded->release(), converted); };
    });
    updateCursor();
}

void CImagePreview::takeLoaded(FIBITMAP* bitmap, const QImage& converted) {
    ownImage_.clear();
    if (bitmap) ownImage_ = bitmap;  // fipImage takes ownership
    shown_ = &ownImage_;
    cachedFrom_ = nullptr;
    // A conversion made on the worker becomes the cache for this very bitmap, so cachedImage()
    // finds cachedFrom_ equal and does not convert again; without one, cachedFrom_ stays null and
    // the first paint converts.
    if (bitmap && !converted.isNull()) {
        cache_ = converted;
        cachedFrom_ = bitmap;
        fitted_ = QImage();
    }
    panX = panY = 0;
    updateCursor();
    update();
}

void CImagePreview::clear() {
    loader_.cancel();
    takeLoaded(nullptr);
    // Set after takeLoaded has pointed shown_ at the empty own image: with null, updateCursor
    // drops the hand cursor and shownImage() reports nothing shown.
    shown_ = nullptr;
    updateCursor();
}

void CImagePreview::setNote(const QString& note) {
    if (note_ == note) return;
    note_ = note;
    update();
}

void CImagePreview::setBusy(bool busy) {
    busy_ = busy;
    updateCursor();
}

void CImagePreview::setImage(fipImage* image) {
    // The own bitmap is freed whatever image comes in; if it was the one shown, its cache key goes
    // too, since a later bitmap could reuse its address.
    const bool ownShown = shown_ == &ownImage_;
    ownImage_.clear();
    if (ownShown) cachedFrom_ = nullptr;
    // A null or empty image returns here without repainting, leaving shown_ as it was.
    if (!image || !image->isValid()) return;
    shown_ = image;
    cachedFrom_ = nullptr;
    panX = panY = 0;
    updateCursor();
    update();
}

void CImagePreview::imageChanged() {
    // An in-place edit keeps the bitmap pointer, so only resetting the key makes the next paint
    // convert again; the pan position is kept.
    cachedFrom_ = nullptr;
    update();
}

void CImagePreview::setDisplayMode(DisplayMode mode) {
    mode_ = mode;
    updateCursor();
    update();
}

void CImagePreview::updateCursor() {
    // The busy cursor wins over the hand, which appears only at actual size with an image set.
    if (busy_ || loader_.busy())
        setCursor(Qt::BusyCursor);
    else if (mode_ == ACTUAL_SIZE && shown_)
        setCursor(handCursor());
    else
        unsetCursor();
}

const QImage& CImagePreview::cachedImage() {
    FIBITMAP* bitmap = shown_ && shown_->isValid() ? static_cast<FIBITMAP*>(*shown_) : nullptr;
    // Converts again when the shown bitmap is not the one last converted, or when nothing is shown
    // but an old conversion is still held.
    if (bitmap != cachedFrom_ || (!bitmap && !cache_.isNull())) {
        cache_ = toQImage(bitmap);
        cachedFrom_ = bitmap;
        fitted_ = QImage();
    }
    return cache_;
}

// For a 200 x 100 widget this is (2, 2) to (197, 97), a 196 x 96 pane, since a QRect from two
// points includes both corners.
QRect CImagePreview::paneRect() const {
    // The item rectangle with its right and bottom edges one pixel in, less the edge.
    return QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3));
}

QRect CImagePreview::fittedRect(const QRect& pane, int W, int H) {
    const int L = pane.left() + 5, T = pane.top() + 5;
    const int Rt = pane.left() + pane.width() - 5, B = pane.top() + pane.height() - 5;
    const int pw = Rt - L, ph = B - T;
    const double sx = double(pw) / W, sy = double(ph) / H;
    // The smaller scale is used so the whole image fits, and the scaled side is centred. Example:
    // pane (2, 2, 196, 96) gives a 186 x 86 box at (7, 7); a 4000 x 3000 image has sy 0.0287 below
    // sx 0.0465, so it is 115 wide and starts at 7 + (186 - 115) / 2 = 42.
    if (sy < sx) {
        const int w = int(W * sy + 0.5);
        const int left = L + (pw - w) / 2;
        return QRect(left, T, w, B - T);
    }
    const int h = int(H * sx + 0.5);
    const int top = T + (ph - h) / 2;
    return QRect(L, top, Rt - L, h);
}

void CImagePreview::clampPan(int& px, int& py, int pw, int ph, int W, int H) {
    // The right and bottom limits come first so the zero limits win: an image 100 wide in a
    // 196-wide pane gives px = -96, then 0.
    if (px + pw > W) px = W - pw;
    if (py + ph > H) py = H - ph;
    if (px < 0) px = 0;
    if (py < 0) py = 0;
}

void CImagePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int right = width() - 1, bottom = height() - 1;
    const QPalette& pal = palette();
    // Two-pixel sunken frame.
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(0, bottom - 1, 0, 0);
    p.drawLine(0, 0, right - 1, 0);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(right, 0, right, bottom);
    p.drawLine(0, bottom, right, bottom);
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(1, bottom - 1, 1, 1);
    p.drawLine(1, 1, right - 1, 1);
    p.setPen(pal.color(QPalette::Midlight));
    p.drawLine(right - 1, 1, right - 1, bottom - 1);
    p.drawLine(1, bottom - 1, right - 1, bottom - 1);

    const QRect pane = paneRect();
    p.fillRect(pane, QColor(200, 200, 200));
    drawImage(p, pane);
    if (note_.isEmpty()) return;
    p.setClipRect(pane);
    // The box is the size the word-wrapped text needs within the pane less 8 pixels a side, plus
    // padding; drawText uses the same inner rectangle, so it wraps the same way.
    const QRect box = p.fontMetrics()
                          .boundingRect(pane.adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note_)
                          .adjusted(-4, -3, 4, 3);
    p.fillRect(box, QColor(255, 255, 225));
    p.setPen(QColor(0, 0, 0));
    // A one-pixel pen outlines one pixel past a rectangle's right and bottom, so the box is shrunk
    // by one to keep the border on the filled area.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.drawText(box.adjusted(4, 3, -4, -3), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note_);
}

void CImagePreview::drawImage(QPainter& p, const QRect& pane) {
    FIBITMAP* bitmap = shown_ && shown_->isValid() ? static_cast<FIBITMAP*>(*shown_) : nullptr;
    if (!bitmap) return;
    p.save();
    p.setClipRect(pane);
    if (mode_ == FIT_TO_PANE) {
        const QImage& image = cachedImage();
        if (!image.isNull()) {
            // Scaling a photo of many megapixels at every paint would make resizing sluggish.
            const QRect dest = fittedRect(pane, image.width(), image.height());
            // Rescaled only when the fitted size changes, as on a resize.
            if (fitted_.size() != dest.size())
                fitted_ = image.scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            p.drawImage(dest.topLeft(), fitted_);
        }
        p.restore();
        return;
    }
    // At actual size only what the pane shows is converted: a 300 % preview of a photo is
    // far larger than the pane.
    const int W = int(FreeImage_GetWidth(bitmap)), H = int(FreeImage_GetHeight(bitmap));
    const int pw = pane.width(), ph = pane.height();
    // Clamped here rather than while dragging, so a drag past an edge or a larger pane is
    // corrected at the next paint, and the clamped values are written back.
    clampPan(panX, panY, pw, ph, W, H);
    // An image smaller than the pane is drawn whole at the pane's top-left. Example: a 3000-wide
    // image in a 196-wide pane with panX 2900 is clamped to 2804, and columns 2804 to 2999 are
    // drawn.
    const int columns = pw > W ? W : pw, rows = ph > H ? H : ph;
    const int fromX = pw > W ? 0 : panX, fromY = ph > H ? 0 : panY;
    p.drawImage(QPoint(pane.left(), pane.top()), toQImage(bitmap, QRect(fromX, fromY, columns, rows)));
    p.restore();
}

void CImagePreview::mousePressEvent(QMouseEvent* event) {
    if (mode_ == ACTUAL_SIZE && event->button() == Qt::LeftButton) {
        dragging = true;
        lastMouseX_ = int(event->position().x());
        lastMouseY_ = int(event->position().y());
    }
    QWidget::mousePressEvent(event);
}

void CImagePreview::mouseReleaseEvent(QMouseEvent* event) {
    if (mode_ == ACTUAL_SIZE && event->button() == Qt::LeftButton) dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void CImagePreview::mouseMoveEvent(QMouseEvent* event) {
    if (mode_ == ACTUAL_SIZE && dragging) {
        const int x = int(event->position().x()), y = int(event->position().y());
        // The last position minus the new one, so dragging right lowers panX and the image follows
        // the pointer.
        const int dx = lastMouseX_ - x, dy = lastMouseY_ - y;
        lastMouseX_ = x;
        lastMouseY_ = y;
        if (dx || dy) {
            panX += dx;
            panY += dy;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}
