/*
 * Tests CImagePreview in two layers. First they check the static helpers fittedRect and clampPan
 * against tables of cases. Then they drive a live widget with synthetic mouse events and read the
 * public panX and panY fields directly, or render it with grab() and check single pixels. A paint
 * is what clamps and stores the pan, so several checks grab before reading it. Later tests cover
 * loading on a worker thread and turning photos by their EXIF orientation.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "tests/support/images.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_helpers.h"
#include "ui/image_preview.h"

namespace {

// Worked case: a 400 x 300 image in 210 x 110 is limited by height (110 / 300), so it is 400 * 110
// / 300 = 146.7, rounded to 147 wide. It is centred with (210 - 147) / 2 = 31.5, which becomes 31.
TEST(Preview, FittedRectangle) {
    struct Case {
        const char* name;
        int W, H;
        QRect expected;
    };
    // Pane (2,2)-(221,121): 220 x 120, 210 x 110 inside the 5-pixel margins from (7,7).
    const QRect pane(2, 2, 220, 120);
    // The last case shows that 21 x 11 is scaled up by 10 in both directions, exactly filling 210
    // x 110.
    const Case cases[] = {
        {"height limits, centred across", 400, 300, QRect(7 + 31, 7, 147, 110)},
        {"width limits, centred down", 420, 110, QRect(7, 7 + 27, 210, 55)},
        {"square", 50, 50, QRect(7 + 50, 7, 110, 110)},
        {"small images are enlarged", 21, 11, QRect(7, 7, 210, 110)},
    };
    for (const Case& c : cases) EXPECT_EQ(CImagePreview::fittedRect(pane, c.W, c.H), c.expected) << c.name;
}

TEST(Preview, PanIsClampedIntoTheImage) {
    struct Case {
        int panX, panY, pw, ph, W, H, x, y;
    };
    // The largest pan is the image size less the pane: 300 - 100 = 200 and 200 - 100 = 100.
    // Negative pans become 0, and so does any axis where the image is smaller than the pane.
    const Case cases[] = {
        {50, 40, 100, 100, 300, 200, 50, 40},   {500, 500, 100, 100, 300, 200, 200, 100},
        {-30, -1, 100, 100, 300, 200, 0, 0},    {20, 20, 100, 100, 80, 60, 0, 0},  // smaller than the pane
    };
    for (const Case& c : cases) {
        int x = c.panX, y = c.panY;
        CImagePreview::clampPan(x, y, c.pw, c.ph, c.W, c.H);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// The causing button is always LeftButton; the buttons argument gives what is held, so passing
// NoButton sends a move with nothing pressed.
void mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The 600 x 400 image in a 200 x 150 pane can pan at most 400 across and 250 down.
TEST(Preview, DraggingPansTheOtherWayAndDoesNotAccumulate) {
    fipImage image;
    ASSERT_TRUE(image.setSize(FIT_BITMAP, 600, 400, 24));
    CImagePreview preview;
    preview.resize(204, 154);  // a pane of 200 x 150
    preview.setDisplayMode(CImagePreview::ACTUAL_SIZE);
    preview.setImage(&image);
    preview.show();
    EXPECT_EQ(preview.cursor().hotSpot(), QPoint(16, 14));
    mouse(&preview, QEvent::MouseButtonPress, 100, 100, Qt::LeftButton);
    mouse(&preview, QEvent::MouseMove, 70, 100, Qt::LeftButton);  // drag left: see more to the right
    EXPECT_EQ(preview.panX, 30);
    EXPECT_EQ(preview.panY, 0);
    // A drag of 2100 pixels overshoots; nothing clamps it until the paint below.
    mouse(&preview, QEvent::MouseMove, -2000, -2000, Qt::LeftButton);
    preview.grab();  // a paint clamps and stores the pan
    EXPECT_EQ(preview.panX, 400);
    EXPECT_EQ(preview.panY, 250);
    // Moving 10 pixels back lowers the clamped 400 to 390 at once, because each move pans from the
    // stored pan and the last point rather than from the press point.
    mouse(&preview, QEvent::MouseMove, -1990, -2000, Qt::LeftButton);  // back at once
    EXPECT_EQ(preview.panX, 390);
    mouse(&preview, QEvent::MouseButtonRelease, 0, 0, Qt::NoButton);
    mouse(&preview, QEvent::MouseMove, 50, 50, Qt::NoButton);
    EXPECT_EQ(preview.panX, 390) << "no pan without the button";
    saveScreenshot(&preview, "preview-actual-size");
}

TEST(Preview, FitModeDrawsTheImageOnTheGreyPane) {
    TempDir tmp;
    writeJpeg(tmp / "wide.jpg", 400, 300);
    CImagePreview preview;
    // A 224 x 124 widget gives the same 210 x 110 area from (7,7) as FittedRectangle. A 400 x 300
    // image therefore covers x 38 to 184, so x 10 is grey and x 110 is image.
    preview.resize(224, 124);
    preview.setImageFile(tmp / "wide.jpg");
    const QImage shot = preview.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(10, 60)), QColor(200, 200, 200)) << "beside the fitted image";
    EXPECT_NE(QColor(shot.pixel(110, 60)), QColor(200, 200, 200)) << "inside it";
    preview.setImageFile(tmp / "missing.jpg");
    EXPECT_EQ(QColor(preview.grab().toImage().pixel(110, 60)), QColor(200, 200, 200));
    fipImage empty;
    preview.setImage(&empty);  // no bitmap: nothing changes
    EXPECT_EQ(preview.panX, 0);
}

TEST(Preview, ActualSizeShowsThePannedPartPixelForPixel) {
    // Each pixel holds its own coordinates, so any offset in the part shown is seen.
    fipImage image;
    ASSERT_TRUE(image.setSize(FIT_BITMAP, 600, 400, 24));
    for (unsigned y = 0; y < 400; ++y) {
        BYTE* line = image.getScanLine(399 - y);
        for (unsigned x = 0; x < 600; ++x) {
            line[3 * x + FI_RGBA_RED] = BYTE(x % 256);
            line[3 * x + FI_RGBA_GREEN] = BYTE(y % 256);
            line[3 * x + FI_RGBA_BLUE] = BYTE(x / 256 * 16 + y / 256);
        }
    }
    CImagePreview preview;
    preview.resize(204, 154);  // a pane of 200 x 150 from (2, 2)
    preview.setDisplayMode(CImagePreview::ACTUAL_SIZE);
    preview.setImage(&image);
    struct Case {
        int panX, panY;
    };
    for (const Case& c : {Case{0, 0}, Case{123, 45}, Case{400, 250}, Case{999, 999}}) {
        preview.panX = c.panX;
        preview.panY = c.panY;
        const QImage shot = preview.grab().toImage();
        // These are the pane's two corners and a point inside it. Adding (2, 2) gives the widget's
        // border offset.
        for (const QPoint at : {QPoint(0, 0), QPoint(199, 149), QPoint(57, 91)}) {
            const int x = preview.panX + at.x(), y = preview.panY + at.y();
            EXPECT_EQ(QColor(shot.pixel(at + QPoint(2, 2))), QColor(x % 256, y % 256, x / 256 * 16 + y / 256))
                << c.panX << "," << c.panY << " at " << at.x() << "," << at.y();
        }
    }

    // The main window's way: decoded on a worker, shown when it arrives.
    TempDir tmp;
    writeJpeg(tmp / "wide.jpg", 400, 300);
    CImagePreview fit;
    fit.resize(224, 124);
    fit.loadImageFile(tmp / "wide.jpg");
    EXPECT_TRUE(fit.loading());
    EXPECT_EQ(QColor(fit.grab().toImage().pixel(110, 60)), QColor(200, 200, 200)) << "empty until it arrives";
    ASSERT_TRUE(waitUntil([&] { return !fit.loading(); }));
    EXPECT_NE(QColor(fit.grab().toImage().pixel(110, 60)), QColor(200, 200, 200));
    // A load that is started and then cleared at once. The wait and processEvents let any result
    // the worker already queued be delivered, so that the check below sees whether clear() rejects
    // it.
    fit.loadImageFile(tmp / "wide.jpg");
    fit.clear();
    ASSERT_TRUE(waitUntil([] { return CLatestWork::runningWorkers() == 0; }));
    QApplication::processEvents();
    EXPECT_EQ(fit.shownImage(), nullptr) << "a cleared pane takes no late image";
}

}  // namespace

namespace {

// A photo stored sideways with the EXIF orientation 6 (turn 90 degrees clockwise) is shown
// upright, unless photos are shown as stored.
TEST(Preview, PhotosAreShownUpright) {
    TempDir tmp;
    writeJpeg(tmp / "plain.jpg", 20, 40);
    std::string jpeg = readFile(tmp / "plain.jpg");
    // APP1: "Exif\0\0", a little-endian TIFF header, one IFD entry: Orientation (0x0112),
    // SHORT, count 1, value 6.
    const std::string exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
    // The segment length counts its own two bytes as well as the payload. Inserting at offset 2
    // puts the segment straight after the JPEG start marker.
    const size_t length = exif.size() + 2;
    jpeg.insert(2, std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 255) + exif);
    writeFile(tmp / "turned.jpg", jpeg);
    for (bool upright : {true, false}) {
        CImagePreview preview;
        preview.setUpright(upright);
        preview.setImageFile(tmp / "turned.jpg");
        ASSERT_TRUE(preview.shownImage());
        // The 20 x 40 stored image, turned a quarter, becomes 40 x 20.
        EXPECT_EQ(preview.shownImage()->getWidth(), upright ? 40u : 20u);
        EXPECT_EQ(preview.shownImage()->getHeight(), upright ? 20u : 40u);
    }
}

}  // namespace
