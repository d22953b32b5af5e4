#include "core/processing_thread.h"

#include <FreeImage.h>

#include <chrono>
#include <thread>

#include "core/output_file.h"
#include "core/paths.h"
#include "platform/message_box.h"
#include "resample/methods.h"

using platform::WPARAM;

std::string targetPathFor(const CImageFile& image, const CJobSettings& settings) {
    return appendToFileName(joinPath(settings.outputDirectory, image.relativePath),
                            settings.textToAppend);
}

int CProcessingThread::run() {
    auto* processingOwner = static_cast<CProcessingOwner*>(owner);
    if (!processingOwner) return 0;

    progress_ = 0.0;
    fileLine_.clear();
    targetLine_.clear();
    sizesLine_.clear();

    // The dialog's window is created by the modal loop that follows start().
    platform::MessageTarget* window = processingOwner->processingWindow();
    for (int attempt = 0; !window && attempt < 100; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        window = processingOwner->processingWindow();
    }
    if (!window) return NO_WINDOW;

    const std::vector<CImageFile>& images = processingOwner->imageList();
    const CJobSettings& settings = processingOwner->jobSettings();
    const size_t count = images.size();
    if (count == 0) return 0;

    // The files of the list, by identity: a target that is one of them is never written.
    COriginalFiles originals;
    for (const CImageFile& image : images) originals.add(image.fullPath);

    for (size_t i = 0; i < count; ++i) {
        if (stopRequested) return 0;
        const CImageFile& image = images[i];

        fileLine_ = "Processing file " + image.fullPath;
        window->send(platform::WM_PROCESS_FILE, WPARAM(&fileLine_), 0);

        progress_ = double(i + 1) / double(count);
        window->send(platform::WM_PROCESS_PROGRESS, WPARAM(&progress_), 0);

        const std::string target = targetPathFor(image, settings);
        targetLine_ = "The new image file will be stored in : " + target;
        window->send(platform::WM_PROCESS_TARGET, WPARAM(&targetLine_), 0);

        if (!createDirectoriesFor(target)) {
            platform::messageBox("Problem in directory creation for storing image : " + target);
            return 0;
        }

        if (originals.contains(target)) {
            platform::messageBox("The new image file would replace an original image, it is not written : " + target);
        } else if (!withinPixelLimit(image.fullPath, settings.maxMegapixels)) {
            // Skipped like a file that does not decode.
        } else if (FIBITMAP* bitmap = FreeImage_Load(FIF_JPEG, image.fullPath.c_str(), JPEG_ACCURATE)) {
            const int w = int(FreeImage_GetWidth(bitmap));
            const int h = int(FreeImage_GetHeight(bitmap));
            const CImageSize size = settings.resize.computeNewSize(w, h);
            sizesLine_ = "Original image dimensions are " + std::to_string(w) + " x " +
                         std::to_string(h) + " - New dimensions are : " +
                         std::to_string(size.width) + " x " + std::to_string(size.height);
            window->send(platform::WM_PROCESS_SIZES, WPARAM(&sizesLine_), 0);

            if (FIBITMAP* result = resampleWithMethod(bitmap, size.width, size.height, settings.method)) {
                if (!saveJpegReplacing(result, target, settings.jpegQuality))
                    platform::messageBox("Problem occur in the creation of file : " + target);
                FreeImage_Unload(result);
            }
            FreeImage_Unload(bitmap);
        }

        if (i + 1 == count) {
            if (!stopRequested) window->post(platform::WM_PROCESS_DONE, 0, 0);
            return 0;
        }
    }
    return 0;
}
