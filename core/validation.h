// Rules on the values of a job, shared by the window's dialogs, the terminal program and
// the load of stored settings, so that a value refused when typed is refused when stored.
#pragma once

#include <string>

#include "core/resize_obj.h"
#include "resample/methods.h"

inline constexpr double MIN_RATIO_PERCENT = 0.1;
inline constexpr double MAX_RATIO_PERCENT = 1000.0;
inline constexpr int MIN_SIZE = 1;
inline constexpr int MAX_SIZE = 10000;
inline constexpr int MIN_QUALITY = 1;
inline constexpr int MAX_QUALITY = 100;
inline constexpr int DEFAULT_QUALITY = 80;

inline constexpr const char* RATIO_RANGE_TEXT = "For ratio, floating value between 0.1 et 1000 % required";
inline constexpr const char* FIXED_WIDTH_RANGE_TEXT = "For fixed width, integer value between 1 et 10000 required";
inline constexpr const char* FIXED_HEIGHT_RANGE_TEXT = "For fixed heigh, integer value between 1 et 10000 required";
inline constexpr const char* CUSTOM_WIDTH_RANGE_TEXT =
    "For custom size width must be integer value between 1 et 10000 required";
inline constexpr const char* CUSTOM_HEIGHT_RANGE_TEXT =
    "For custom size height must be integer value between 1 et 10000 required";
// No dialog shows it: its lists and the setters keep the indices in range.
inline constexpr const char* STD_INDEX_RANGE_TEXT = "The standard screen size must be one of the six sizes";

inline constexpr const char* APPEND_TEXT_RULE =
    "The valid character to append to file names are in set [-_0..9a..zA..Z]";
inline constexpr const char* SAME_INPUT_TEXT = "Caution, input directory cannot be the same as output directory";
inline constexpr const char* SAME_OUTPUT_TEXT = "Caution, output directory cannot be the same as input directory";
inline constexpr const char* NO_INPUT_TEXT = "You must first define input directory where are images ";
inline constexpr const char* NO_OUTPUT_TEXT =
    "You must define the output directory where transformed images will be stored";
inline constexpr const char* NO_IMAGE_TEXT = "There is no image to process";
inline constexpr const char* NO_GEOMETRY_TEXT = "You must define the resize parameters before processing";

// Not-a-number fails both comparisons, infinities fail one: neither is in range.
inline bool ratioPercentInRange(double percent) {
    return percent >= MIN_RATIO_PERCENT && percent <= MAX_RATIO_PERCENT;
}
// A ratio as CResizeObj keeps it (1.0 = unchanged size).
inline bool ratioFactorInRange(double factor) { return ratioPercentInRange(factor * 100.0); }
inline bool sizeInRange(long long size) { return size >= MIN_SIZE && size <= MAX_SIZE; }
inline bool stdIndexInRange(long long index) { return index >= 0 && index < CResizeObj::STD_SIZE_COUNT; }
inline bool resizeTypeInRange(long long type) { return type >= 0 && type <= CResizeObj::UNDEFINED; }
inline bool qualityInRange(long long quality) { return quality >= MIN_QUALITY && quality <= MAX_QUALITY; }
inline bool methodInRange(long long method) { return method >= 0 && method < METHOD_COUNT; }
inline bool maxMegapixelsInRange(long long limit) { return limit >= 1; }

// The message for the first parameter of the geometry's own type that is out of range,
// in the order the Dimensions dialog checks them; null when all are usable. The
// parameters of the other types are not looked at. An undefined geometry has none.
const char* resizeParameterProblem(const CResizeObj& resize);

// Only '-', '_', digits and ASCII letters may be appended to file names.
bool isValidAppendText(const std::string& text);

// Whether two directory paths name the same directory: the same text, or, when both
// exist, the same directory by identity (device and inode), so links and bind mounts
// count; a path that does not exist yet is compared by its normalised spelling.
bool sameDirectory(const std::string& a, const std::string& b);

// Whether inner is outer or lies below it, by identity: inner is resolved as far as it
// exists and its ancestors are compared with outer's device and inode.
bool directoryWithin(const std::string& inner, const std::string& outer);
