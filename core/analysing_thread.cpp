/*
 * Fills in the width, height and orientation of each listed image from its JPEG header on a worker
 * thread. It marks each image as analysed and posts the window its row.
 */
#include "core/analysing_thread.h"

#include "core/jpeg_header_reader.h"

int CAnalysingThread::run() {
    auto* analysingOwner = static_cast<CAnalysingOwner*>(owner);
    if (!analysingOwner) return NO_OWNER;
    platform::MessageTarget* window = analysingOwner->ownerWindow();
    std::vector<CImageFile>& images = analysingOwner->imageList();

    // stopRequested is checked before each image, so a stop takes effect after the current header.
    for (size_t j = 0; j < images.size() && !stopRequested; ++j) {
        CImageFile& image = images[j];
        if (image.analysed) continue;
        // The posted row is the image's listIndex, not its position j in the vector.
        const int row = image.listIndex;
        const CJpegInfo info = readDimensions(image.fullPath);
        // A header that gives no size leaves the image unanalysed, and no message is posted.
        if (info.width == 0 || info.height == 0) continue;
        image.width = info.width;
        image.height = info.height;
        image.orientation = info.orientation;
        image.analysed = true;
        if (window) window->post(platform::WM_IMAGE_ANALYSED, platform::WPARAM(row), 0);
    }
    return 0;
}
