#include "core/outcome.h"

const char* reasonText(COutcomeReason reason) {
    switch (reason) {
        case COutcomeReason::None: return "";
        case COutcomeReason::NotReadable: return "not a JPEG or unreadable";
        case COutcomeReason::Damaged: return "damaged";
        case COutcomeReason::OverPixelLimit: return "over the pixel limit";
        case COutcomeReason::TooSmall: return "new size below 1 pixel";
        case COutcomeReason::WouldReplaceOriginal: return "would replace an original";
        case COutcomeReason::DirectoryCreation: return "directory creation";
        case COutcomeReason::OutsideOutput: return "outside the output folder";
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
