/*
 * Derives an image's output size: shownSize swaps the sides for the EXIF orientation when that is
 * applied, and newSizeFor picks the box fit or the geometry, then applies the shrink-only cap.
 */
#include "core/target_size.h"

#include "core/orientation.h"

CImageSize shownSize(const CJobSettings& job, int width, int height, int orientation) {
    return job.applyOrientation ? displayedSize({width, height}, orientation) : CImageSize{width, height};
}

CImageSize fitInto(int w, int h, CImageSize box) {
    // As the standard-size fit: the width first, the height when that is too tall.
    CImageSize size{box.width, roundToInt(double(box.width) / w * h)};
    // Example: 3000x4000 into an 800x600 box gives 800x1067 first, which is too tall, so the
    // result is 450x600.
    if (size.height > box.height) size = {roundToInt(w * (double(box.height) / h)), box.height};
    return size;
}

CImageSize newSizeFor(const CJobSettings& job, CImageSize shown, bool* notEnlarged) {
    if (notEnlarged) *notEnlarged = false;
    // Sizes below 1 skip both the box and the shrink-only cap.
    if (shown.width < 1 || shown.height < 1) return job.resize.computeNewSize(shown.width, shown.height);
    CImageSize size = job.box.width > 0 ? fitInto(shown.width, shown.height, job.box)
                                        : job.resize.computeNewSize(shown.width, shown.height);
    // Either side growing restores the whole original size: 640x480 at ratio 2 would be 1280x960,
    // so 640x480 is kept.
    if (job.shrinkOnly && (size.width > shown.width || size.height > shown.height)) {
        size = shown;
        if (notEnlarged) *notEnlarged = true;
    }
    return size;
}
