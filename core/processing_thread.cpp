#include "core/processing_thread.h"

#include <FreeImage.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "core/jpeg_decode.h"
#include "core/jpeg_header_reader.h"
#include "core/orientation.h"
#include "core/output_file.h"
#include "core/paths.h"
#include "core/photo_metadata.h"
#include "core/target_size.h"
#include "core/validation.h"
#include "platform/filesystem.h"
#include "platform/message_box.h"
#include "resample/fast_engine.h"
#include "resample/methods.h"

using platform::WPARAM;

std::string targetPathFor(const CImageFile& image, const CJobSettings& settings) {
    return appendToFileName(joinPath(settings.outputDirectory, image.relativePath),
                            settings.textToAppend);
}

bool targetStaysInside(const CImageFile& image, const CJobSettings& settings) {
    const std::string target = targetPathFor(image, settings);
    const std::string base = joinPath(settings.outputDirectory, "");
    if (target.compare(0, base.size(), base) != 0) return false;
    size_t start = base.size();
    while (start <= target.size()) {
        const size_t end = std::min(target.find('/', start), target.size());
        const std::string part = target.substr(start, end - start);
        if (part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

namespace {

// Decodes one image on its own thread, so that the next image's decode overlaps the
// resampling and writing of this one. At most one decode is ahead; one that a stop or a
// skip makes useless is waited for and dropped, never written.
class CDecodeAhead {
public:
    ~CDecodeAhead() { drop(); }
    void start(size_t index, const std::string& path, const CDecodeLimits& limits) {
        drop();
        index_ = index;
        try {
            future_ = std::async(std::launch::async, [path, limits] { return decodeJpeg(path, JPEG_ACCURATE, limits); });
        } catch (const std::exception&) {
            // No thread to be had: the image is decoded when its turn comes.
        }
    }
    // The decode of image index: the one ahead when it is that image, else decoded now.
    CDecodeResult take(size_t index, const std::string& path, const CDecodeLimits& limits) {
        if (future_.valid() && index_ == index) {
            try {
                return future_.get();
            } catch (const std::exception&) {
                // Out of memory on the way: decoded again below, where it is reported.
            }
        }
        drop();
        return decodeJpeg(path, JPEG_ACCURATE, limits);
    }

private:
    void drop() {
        try {
            if (future_.valid()) future_.get();
        } catch (const std::exception&) {
        }
    }
    size_t index_ = 0;
    std::future<CDecodeResult> future_;
};

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

COutcomeReason skipReasonOf(CDecodeStatus status) {
    switch (status) {
        case CDecodeStatus::OverPixelLimit: return COutcomeReason::OverPixelLimit;
        case CDecodeStatus::TooSmallForSize: return COutcomeReason::TooFewBytes;
        case CDecodeStatus::Damaged: return COutcomeReason::Damaged;
        default: return COutcomeReason::NotReadable;
    }
}

}  // namespace

bool upToDate(const std::string& source, const std::string& target) {
    struct stat from, to;
    if (::stat(source.c_str(), &from) != 0 || ::stat(target.c_str(), &to) != 0 || !S_ISREG(to.st_mode)) return false;
    return to.st_mtim.tv_sec > from.st_mtim.tv_sec ||
           (to.st_mtim.tv_sec == from.st_mtim.tv_sec && to.st_mtim.tv_nsec >= from.st_mtim.tv_nsec);
}

COutcomeReason targetFolderProblem(const std::string& target, const CJobSettings& settings,
                                   const COriginalFiles& originals, bool outputInInput) {
    dev_t device;
    ino_t inode;
    // Before the output folder exists nothing can lead elsewhere.
    if (!platform::fileIdentity(settings.outputDirectory, device, inode)) return COutcomeReason::None;
    const std::string folder = parentOf(target);
    // A link inside the output tree that leads elsewhere: never written through.
    if (!platform::directoryIsWithin(folder, device, inode)) return COutcomeReason::OutsideOutput;
    // One that leads into the input tree (or a bind mount of it): nothing is added there.
    if (!outputInInput && originals.reachesInput(folder, device, inode)) return COutcomeReason::FolderOfOriginals;
    return COutcomeReason::None;
}

bool outputInsideInput(const CJobSettings& settings, const CFolderIds* inputFolders) {
    return inputFolders ? withinFolders(settings.outputDirectory, *inputFolders)
                        : directoryWithin(settings.outputDirectory, settings.inputDirectory);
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
    CRunObserver* observer = processingOwner->runObserver();
    const size_t count = images.size();
    if (count == 0) return 0;

    auto report = [observer](const CImageOutcome& outcome) {
        if (observer) observer->imageDone(outcome);
    };
    // Every image gets an outcome, also those that an early end leaves untouched.
    auto notReached = [&](size_t from, COutcomeReason reason) {
        for (size_t k = from; k < count; ++k) {
            CImageOutcome outcome;
            outcome.index = k;
            outcome.kind = COutcomeKind::NotReached;
            outcome.reason = reason;
            outcome.target = targetPathFor(images[k], settings);
            report(outcome);
        }
    };

    // The files of the list, by identity: a target that is one of them is never written.
    COriginalFiles originals;
    for (const CImageFile& image : processingOwner->originalImages()) originals.add(image.fullPath);
    const CFolderIds* inputFolders = processingOwner->inputFolders();
    if (inputFolders)
        for (const auto& [device, inode] : *inputFolders) originals.addFolder(device, inode);
    // An output folder inside the input tree was asked for (the window asks first): there
    // the input's folders are the output's own.
    const bool outputInInput = outputInsideInput(settings, inputFolders);
    std::set<std::string> cleanedFolders;
    CDecodeLimits limits;
    limits.maxMegapixels = settings.maxMegapixels;
    if (settings.fastDecode)
        limits.fastDecodeTarget = [&settings](int w, int h, int orientation) {
            // The new size as the picture is shown, turned back to the stored axes.
            const int applied = settings.applyOrientation ? orientation : 1;
            return storedSize(newSizeFor(settings, displayedSize({w, h}, applied)), applied);
        };
    CDecodeAhead ahead;
    // The decoder of the next image takes a core of its own (measured: resampling on
    // every core beside it is slower than on the cores it leaves).
    CLeaveCoresForOtherWork leave(settings.lookAhead ? 1 : 0);

    for (size_t i = 0; i < count; ++i) {
        if (stopRequested) {
            notReached(i, COutcomeReason::Stopped);
            return 0;
        }
        const CImageFile& image = images[i];

        fileLine_ = "Processing file " + image.fullPath;
        window->send(platform::WM_PROCESS_FILE, WPARAM(&fileLine_), 0);

        progress_ = double(i + 1) / double(count);
        window->send(platform::WM_PROCESS_PROGRESS, WPARAM(&progress_), 0);

        const std::string target = targetPathFor(image, settings);
        targetLine_ = "The new image file will be stored in : " + target;
        window->send(platform::WM_PROCESS_TARGET, WPARAM(&targetLine_), 0);

        CImageOutcome outcome;
        outcome.index = i;
        outcome.target = target;
        auto finish = [&](COutcomeKind kind, COutcomeReason reason, std::string detail = {}) {
            outcome.kind = kind;
            outcome.reason = reason;
            outcome.detail = std::move(detail);
            report(outcome);
        };

        if (!targetStaysInside(image, settings)) {
            finish(COutcomeKind::Failed, COutcomeReason::OutsideOutput);
        } else if (errno = 0; !createDirectoriesFor(target)) {
            const int error = errno;
            platform::messageBox("Problem in directory creation for storing image : " + target);
            finish(COutcomeKind::Failed, COutcomeReason::DirectoryCreation,
                   error ? platform::errorText(error) : std::string());
            notReached(i + 1, COutcomeReason::RunEnded);
            return 0;
        } else if (const COutcomeReason folder = targetFolderProblem(target, settings, originals, outputInInput);
                   folder != COutcomeReason::None) {
            finish(COutcomeKind::Failed, folder, parentOf(target));
        } else if (originals.contains(target)) {
            platform::messageBox("The new image file would replace an original image, it is not written : " + target);
            finish(COutcomeKind::Skipped, COutcomeReason::WouldReplaceOriginal);
        } else if (settings.skipExisting && upToDate(image.fullPath, target)) {
            const CJpegInfo info = readDimensions(image.fullPath);  // the header only, for the report
            const CImageSize shown = shownSize(settings, info.width, info.height, info.orientation);
            outcome.width = shown.width;
            outcome.height = shown.height;
            finish(COutcomeKind::Skipped, COutcomeReason::UpToDate);
        } else {
            CDecodeResult decoded = ahead.take(i, image.fullPath, limits);
            // The next image is decoded meanwhile, unless an incremental run will pass it over.
            if (settings.lookAhead && i + 1 < count && !stopRequested &&
                !(settings.skipExisting && upToDate(images[i + 1].fullPath, targetPathFor(images[i + 1], settings))))
                ahead.start(i + 1, images[i + 1].fullPath, limits);
            outcome.width = decoded.declaredWidth;
            outcome.height = decoded.declaredHeight;
            outcome.damaged = decoded.status == CDecodeStatus::Damaged;
            if (decoded.status == CDecodeStatus::OutOfMemory) {
                finish(COutcomeKind::Failed, COutcomeReason::OutOfMemory, decoded.detail);
            } else if (!decoded.bitmap || (outcome.damaged && !settings.writeDamaged)) {
                finish(COutcomeKind::Skipped, skipReasonOf(decoded.status), decoded.detail);
            } else {
                FIBITMAP* bitmap = decoded.bitmap.get();
                // The image's own size, also when the decoder shrank it on the way.
                const int w = decoded.scaledBy > 1 ? decoded.declaredWidth : int(FreeImage_GetWidth(bitmap));
                const int h = decoded.scaledBy > 1 ? decoded.declaredHeight : int(FreeImage_GetHeight(bitmap));
                const int orientation = settings.applyOrientation ? normalisedOrientation(decoded.orientation) : 1;
                const CImageSize shown = displayedSize({w, h}, orientation);
                const CImageSize size = newSizeFor(settings, shown, &outcome.notEnlarged);
                outcome.width = shown.width;
                outcome.height = shown.height;
                outcome.newWidth = size.width;
                outcome.newHeight = size.height;
                sizesLine_ = "Original image dimensions are " + std::to_string(shown.width) + " x " +
                             std::to_string(shown.height) + " - New dimensions are : " +
                             std::to_string(size.width) + " x " + std::to_string(size.height);
                window->send(platform::WM_PROCESS_SIZES, WPARAM(&sizesLine_), 0);

                // Resampled as stored, then the small result is turned upright.
                const CImageSize stored = storedSize(size, orientation);
                BitmapPtr result;
                if (size.width >= 1 && size.height >= 1) {
                    result.reset(resampleWithMethod(bitmap, stored.width, stored.height, settings.method));
                    decoded.bitmap.reset();  // the source is no longer needed while encoding
                    if (result && orientation != 1) result = applyOrientation(result.get(), orientation);
                }
                if (size.width < 1 || size.height < 1) {
                    finish(COutcomeKind::Skipped, COutcomeReason::TooSmall);
                } else if (result) {
                    stripMetadata(result.get());
                    const std::string folder = parentOf(target);
                    if (cleanedFolders.insert(folder).second) removeStaleTemporaries(folder);
                    // What the output keeps of its source's metadata goes into the temporary
                    // file, before it takes the target's name.
                    std::string metadataError;
                    const auto addMetadata = [&](const std::string& temporary) {
                        if (writePhotoMetadata(image.fullPath, temporary, settings.metadata, settings.applyOrientation,
                                               size.width, size.height, &metadataError))
                            return true;
                        // The source's metadata could not be read: the output is kept bare.
                        outcome.metadataNote = metadataError;
                        return metadataError.rfind("reading the source", 0) == 0;
                    };
                    int error = 0;
                    if (saveJpegReplacing(result.get(), target, settings.jpegQuality, &error, addMetadata)) {
                        finish(COutcomeKind::Written, COutcomeReason::None, outcome.damaged ? decoded.detail : "");
                    } else {
                        platform::messageBox("Problem occur in the creation of file : " + target);
                        finish(COutcomeKind::Failed, COutcomeReason::Writing,
                               metadataError.empty() ? platform::errorText(error) : metadataError);
                    }
                } else {
                    finish(COutcomeKind::Failed, COutcomeReason::OutOfMemory,
                           "no memory for a " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                               " result");
                }
            }
        }

        if (i + 1 == count) {
            if (!stopRequested) window->post(platform::WM_PROCESS_DONE, 0, 0);
            return 0;
        }
    }
    return 0;
}
