// What became of each image of a run, as data: the window's messages, the terminal
// program's counts, lines, report and exit status are all made from these.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/image_file.h"

enum class COutcomeKind { Written, Skipped, Failed, NotReached };

enum class COutcomeReason {
    None,
    // skipped
    NotReadable,           // not a JPEG, or not readable
    Damaged,               // cut short or corrupt (written anyway when asked, still reported)
    OverPixelLimit,
    TooFewBytes,           // far fewer bytes than any usual JPEG of its declared size needs
    TooSmall,              // the new size is below 1 pixel
    WouldReplaceOriginal,
    UpToDate,              // the output exists and is not older than the image
    // failed
    DirectoryCreation,
    OutsideOutput,         // the target's folder resolves outside the output folder
    FolderOfOriginals,     // the target's folder is one of the input tree's (a link, a bind mount)
    OutOfMemory,
    Resampling,
    Writing,
    // not reached
    Stopped,
    RunEnded,              // a directory creation failure ended the run first
};

struct CImageOutcome {
    std::size_t index = 0;  // in the run's image list
    COutcomeKind kind = COutcomeKind::Written;
    COutcomeReason reason = COutcomeReason::None;
    std::string detail;     // the system's or the decoder's words, when there are some
    int width = 0, height = 0;        // as decoded (or declared, before decoding)
    int newWidth = 0, newHeight = 0;
    std::string target;
    bool damaged = false;  // written although damaged
    bool notEnlarged = false;  // written at its own size: the geometry would have enlarged it
    std::string metadataNote;  // why the source's metadata could not be kept, when it could not
};

// Short words for a reason ("damaged"), and for a kind ("written").
const char* reasonText(COutcomeReason reason);
const char* kindText(COutcomeKind kind);

// Receives each image's outcome on the run's thread, in list order.
class CRunObserver {
public:
    virtual ~CRunObserver() = default;
    virtual void imageDone(const CImageOutcome& outcome) = 0;
};

// After a run: how many images were written and, grouped by reason, the relative paths
// of the others (the first limit of each group, then "and N more"). Empty when every
// image was written.
std::string notWrittenSummary(const std::vector<CImageOutcome>& outcomes, const std::vector<CImageFile>& images,
                              std::size_t limit = 20);
