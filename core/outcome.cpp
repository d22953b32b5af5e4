/*
 * Turns outcome codes into short words and builds the text shown after a run. notWrittenSummary
 * counts the Written outcomes and files every other one in a map keyed by kind and reason as
 * integers. Groups therefore come out ordered by kind first and then by reason, in declaration
 * order, and each group lists at most limit paths.
 */
#include "core/outcome.h"

#include <map>

// The return after the switch covers a value that matches no enumerator, such as one cast from an
// out-of-range integer.
const char* reasonText(COutcomeReason reason) {
    switch (reason) {
        case COutcomeReason::None: return "";
        case COutcomeReason::NotReadable: return "not a JPEG or unreadable";
        case COutcomeReason::Damaged: return "damaged";
        case COutcomeReason::OverPixelLimit: return "over the pixel limit";
        case COutcomeReason::TooFewBytes: return "too small for its declared size";
        case COutcomeReason::TooSmall: return "new size below 1 pixel";
        case COutcomeReason::WouldReplaceOriginal: return "would replace an original";
        case COutcomeReason::UpToDate: return "up to date";
        case COutcomeReason::DirectoryCreation: return "directory creation";
        case COutcomeReason::OutsideOutput: return "outside the output folder";
        case COutcomeReason::FolderOfOriginals: return "into a folder of the input";
        case COutcomeReason::OutOfMemory: return "out of memory";
        case COutcomeReason::Resampling: return "resampling";
        case COutcomeReason::Writing: return "writing";
        case COutcomeReason::Stopped: return "stopped before it";
        case COutcomeReason::RunEnded: return "run ended before it";
    }
    return "";
}

const char* kindText(COutcomeKind kind) {
    switch (kind) {
        case COutcomeKind::Written: return "written";
        case COutcomeKind::Skipped: return "skipped";
        case COutcomeKind::Failed: return "failed";
        case COutcomeKind::NotReached: return "not reached";
    }
    return "";
}

std::string notWrittenSummary(const std::vector<CImageOutcome>& outcomes, const std::vector<CImageFile>& images,
                              std::size_t limit) {
    std::size_t written = 0;
    // Grouped by kind and reason, in the order the reasons are declared.
    std::map<std::pair<int, int>, std::vector<std::string>> groups;
    // Written outcomes are only counted; they never get a group.
    for (const CImageOutcome& o : outcomes) {
        if (o.kind == COutcomeKind::Written) {
            ++written;
            continue;
        }
        // When the index lies outside images, for example for outcomes of another list, the
        // outcome's own target stands in for the relative path.
        const std::string path = o.index < images.size() ? images[o.index].relativePath : o.target;
        groups[{int(o.kind), int(o.reason)}].push_back(path);
    }
    // With no group there is no header either: all outcomes Written, or no outcomes at all.
    if (groups.empty()) return {};
    std::string text = std::to_string(written) + " of " + std::to_string(outcomes.size()) +
                       (outcomes.size() == 1 ? " image was" : " images were") + " written. Not written:";
    for (const auto& [key, paths] : groups) {
        text += "\n\n" + std::string(kindText(COutcomeKind(key.first))) + ", " +
                reasonText(COutcomeReason(key.second)) + " (" + std::to_string(paths.size()) + "):";
        // With limit 20 and 25 paths, the first 20 are listed and then "and 5 more". A limit of 0
        // lists none and reports them all as more.
        for (std::size_t i = 0; i < paths.size() && i < limit; ++i) text += "\n" + paths[i];
        if (paths.size() > limit) text += "\nand " + std::to_string(paths.size() - limit) + " more";
    }
    return text;
}
