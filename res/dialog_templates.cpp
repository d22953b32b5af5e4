/*
 * Holds the fixed layouts of the five dialogs as constant tables and returns them by template id.
 * Each table gives its id, caption, width and height, then one entry per control: id, kind, text,
 * x, y, width, height and a style flag. Entries with id -1 are labels and group boxes with no
 * control id of their own. In the main table, the preview, its toggle, the splitter, the method
 * button and Info come after Quit, though they sit above or to the left of it.
 */
#include "res/dialog_templates.h"

#include <stdexcept>

namespace {

using K = ControlKind;

// One control a line reads best here, however long.
// clang-format off
const DialogTemplate kMain = {
    MAIN_TEMPLATE, "Quorvex", 401, 383,
    {
        {MainCtl::DIRECTORY_GROUP, K::GroupBox, "Directory", 7, 4, 388, 63, NONE},
        {-1, K::Label, "Input :", 16, 13, 27, 12, NONE},
        {-1, K::Label, "Output :", 16, 31, 29, 12, NONE},
        {MainCtl::INPUT_DIR, K::Edit, "", 52, 13, 240, 12, READ_ONLY},
        {MainCtl::CHOOSE_INPUT, K::PushButton, "&Choose input directory", 302, 13, 89, 12, NONE},
        {MainCtl::OUTPUT_DIR, K::Edit, "", 52, 31, 240, 12, READ_ONLY},
        {MainCtl::CHOOSE_OUTPUT, K::PushButton, "C&hoose output directory", 302, 31, 89, 12, NONE},
        {MainCtl::RECURSIVE, K::CheckBox, "", 52, 50, 10, 11, NONE},
        {MainCtl::RECURSIVE_LABEL, K::Label, "S&earch images recursively", 64, 51, 110, 8, NONE},
        {MainCtl::APPEND_LABEL, K::Label, "&Append to file names :", 219, 51, 73, 8, NONE},
        {MainCtl::APPEND_TEXT, K::Edit, "", 302, 48, 88, 13, NONE},
        {MainCtl::IMAGE_LIST, K::ListView, "", 7, 74, 388, 75, NONE},
        {MainCtl::IMAGE_COUNT, K::Label, "Number of images found :", 57, 150, 139, 9, NONE},
        {MainCtl::SCAN_MESSAGE, K::Label, "Scaning message", 209, 150, 104, 9, NONE},
        {MainCtl::RESIZE_GROUP, K::GroupBox, "Resize parameters", 7, 277, 388, 74, NONE},
        {MainCtl::DIMENSIONS_TEXT, K::Label, "Dimensions :", 16, 290, 243, 13, NONE},
        {MainCtl::DIMENSIONS_BUTTON, K::PushButton, "Re&size dimensions ...", 262, 287, 103, 17, NONE},
        {MainCtl::METHOD_TEXT, K::Label, "Method :", 16, 311, 234, 8, NONE},
        {MainCtl::QUALITY_LABEL, K::Label, "&JPEG quality :", 16, 333, 45, 8, NONE},
        {MainCtl::QUALITY_EDIT, K::Edit, "", 75, 330, 42, 14, NONE},
        {MainCtl::QUALITY_SPIN, K::UpDown, "", 118, 330, 11, 14, NONE},
        {MainCtl::KEEP_METADATA, K::CheckBox, "&Keep photo metadata (EXIF, XMP, IPTC)", 150, 333, 200, 10, NONE},
        {MainCtl::START, K::PushButton, "Start &processing", 45, 356, 247, 19, NONE},
        {MainCtl::QUIT, K::PushButton, "&Quit", 302, 356, 89, 19, NONE},
        {MainCtl::PREVIEW, K::Custom, "", 7, 160, 388, 109, NONE},
        {MainCtl::PREVIEW_TOGGLE, K::PushButton, "", 7, 151, 36, 6, NONE},
        {MainCtl::SPLITTER, K::Custom, "", 320, 151, 75, 7, NONE},
        {MainCtl::METHOD_BUTTON, K::PushButton, "R&esize method ...", 261, 308, 103, 17, NONE},
        {MainCtl::INFO, K::PushButton, "Info", 7, 356, 30, 19, NONE},
    }};

// The first group box holds four radio buttons and the second holds three, each with its edits or
// list beside it; the never-enlarge check box sits below both. Only ISO_RATIO carries GROUP_START,
// and the other six radio buttons carry none. Number edits are right-aligned, both size lists are
// sorted, and OK is the default button.
const DialogTemplate kDimensions = {
    DIMENSIONS_TEMPLATE, "Dimensions ...", 304, 190,
    {
        {-1, K::GroupBox, "Isotropic (preserving aspect ratio)", 7, 7, 290, 84, NONE},
        {DimensionsCtl::ISO_RATIO, K::RadioButton, "&Isotropic ratio :", 14, 20, 120, 10, GROUP_START},
        {DimensionsCtl::ISO_RATIO_PERCENT, K::Edit, "", 150, 18, 60, 13, RIGHT_ALIGNED},
        {-1, K::Label, "%", 214, 20, 30, 8, NONE},
        {DimensionsCtl::ISO_FIXED_WIDTH, K::RadioButton, "Fixed &width :", 14, 37, 120, 10, NONE},
        {DimensionsCtl::ISO_WIDTH, K::Edit, "", 150, 35, 60, 13, RIGHT_ALIGNED},
        {-1, K::Label, "pixels", 214, 37, 30, 8, NONE},
        {DimensionsCtl::ISO_FIXED_HEIGHT, K::RadioButton, "Fixed &heigh :", 14, 54, 120, 10, NONE},
        {DimensionsCtl::ISO_HEIGHT, K::Edit, "", 150, 52, 60, 13, RIGHT_ALIGNED},
        {-1, K::Label, "pixels", 214, 54, 30, 8, NONE},
        {DimensionsCtl::ISO_BEST_STD, K::RadioButton, "Fit at best &standard screen size :", 14, 71, 132, 10, NONE},
        {DimensionsCtl::ISO_STD_LIST, K::ComboBox, "", 150, 69, 70, 80, SORTED},
        {-1, K::GroupBox, "Anistropic", 7, 96, 290, 68, NONE},
        {DimensionsCtl::ANI_RATIO, K::RadioButton, "Custom &ratio :", 14, 109, 100, 10, NONE},
        {DimensionsCtl::ANI_RATIO_W_PERCENT, K::Edit, "", 150, 107, 50, 13, RIGHT_ALIGNED},
        {-1, K::Label, "X", 204, 109, 8, 8, NONE},
        {DimensionsCtl::ANI_RATIO_H_PERCENT, K::Edit, "", 214, 107, 50, 13, RIGHT_ALIGNED},
        {-1, K::Label, "%", 268, 109, 20, 8, NONE},
        {DimensionsCtl::ANI_CUSTOM_SIZE, K::RadioButton, "&Custom dimensions :", 14, 127, 100, 10, NONE},
        {DimensionsCtl::ANI_WIDTH, K::Edit, "", 150, 125, 50, 13, RIGHT_ALIGNED},
        {-1, K::Label, "X", 204, 127, 8, 8, NONE},
        {DimensionsCtl::ANI_HEIGHT, K::Edit, "", 214, 125, 50, 13, RIGHT_ALIGNED},
        {-1, K::Label, "pixels", 268, 127, 24, 8, NONE},
        {DimensionsCtl::ANI_STD, K::RadioButton, "S&tandard screen size :", 14, 145, 100, 10, NONE},
        {DimensionsCtl::ANI_STD_LIST, K::ComboBox, "", 150, 143, 70, 80, SORTED},
        {DimensionsCtl::NEVER_ENLARGE, K::CheckBox, "&Never enlarge", 14, 171, 120, 10, NONE},
        {IDOK, K::DefaultButton, "OK", 186, 169, 50, 14, NONE},
        {IDCANCEL, K::PushButton, "Cancel", 247, 169, 50, 14, NONE},
    }};

// STOP is listed first and is the default button. The progress bar alone carries NO_TAB_STOP. The
// four labels below it start empty and are stacked at y 41, 56, 72 and 89.
const DialogTemplate kProcessing = {
    PROCESSING_TEMPLATE, "Processing images", 404, 127,
    {
        {ProcessingCtl::STOP, K::DefaultButton, "Stop process", 150, 105, 111, 14, NONE},
        {ProcessingCtl::PROGRESS, K::Progress, "", 26, 14, 350, 19, NO_TAB_STOP},
        {ProcessingCtl::FILE_LINE, K::Label, "", 26, 41, 347, 16, NONE},
        {ProcessingCtl::TARGET_LINE, K::Label, "", 26, 56, 347, 16, NONE},
        {ProcessingCtl::SIZES_LINE, K::Label, "", 26, 72, 347, 16, NONE},
        {ProcessingCtl::METHOD_LINE, K::Label, "", 26, 89, 347, 8, NONE},
    }};

// Six radio buttons, NEAREST first with GROUP_START, stand in the left group box, with the preview
// check box and the status label below it. The right group box holds the image list above the
// PREVIEW custom control. Cancel is listed before OK, though OK sits to its right.
const DialogTemplate kMethods = {
    METHODS_TEMPLATE, "Methods", 525, 359,
    {
        {-1, K::GroupBox, "Methods", 7, 7, 100, 132, NONE},
        {MethodsCtl::NEAREST, K::RadioButton, "Nearest neighbour", 14, 19, 75, 10, GROUP_START},
        {MethodsCtl::BILINEAR, K::RadioButton, "Bilinear", 14, 39, 39, 10, NONE},
        {MethodsCtl::BIQUADRATIC, K::RadioButton, "Biquadratic ", 14, 59, 83, 10, NONE},
        {MethodsCtl::BIQUADRATIC_SHARP, K::RadioButton, "Biquadratic sharp", 14, 80, 83, 10, NONE},
        {MethodsCtl::BICUBIC, K::RadioButton, "Bicubic", 14, 100, 37, 10, NONE},
        {MethodsCtl::BICUBIC_SHARP, K::RadioButton, "Bicubic sharp", 14, 120, 57, 10, NONE},
        {MethodsCtl::RESIZE_PREVIEW, K::CheckBox, "Resize preview ", 14, 318, 66, 10, NONE},
        {MethodsCtl::PREVIEW_STATUS, K::Label, "", 14, 337, 296, 15, NONE},
        {-1, K::GroupBox, "Preview", 115, 6, 402, 323, NONE},
        {MethodsCtl::IMAGE_LIST, K::ComboBox, "", 125, 17, 382, 202, NONE},
        {MethodsCtl::PREVIEW, K::Custom, "", 125, 39, 383, 281, NONE},
        {IDCANCEL, K::PushButton, "Cancel", 401, 338, 50, 14, NONE},
        {IDOK, K::DefaultButton, "OK", 457, 338, 50, 14, NONE},
    }};

// OK is listed first and spans 172 of the 246 units along the bottom. The owner text is a centered
// label and LINK is a custom control.
const DialogTemplate kInfo = {
    INFO_TEMPLATE, "Info", 246, 143,
    {
        {IDOK, K::DefaultButton, "OK", 38, 122, 172, 14, NONE},
        {InfoCtl::OWNER_TEXT, K::CenteredLabel, "", 7, 7, 232, 24, NONE},
        {InfoCtl::VERSION_TEXT, K::Label, "Version : ", 83, 32, 84, 8, NONE},
        {InfoCtl::LINK, K::Custom, "", 67, 102, 114, 8, NONE},
    }};

// clang-format on

}  // namespace

// Returns a reference to a namespace-scope table that lives for the whole program, so callers may
// keep it. An id that matches none of the five cases throws std::out_of_range, and its message
// ends with that id.
const DialogTemplate& dialogTemplate(int id) {
    switch (id) {
        case MAIN_TEMPLATE: return kMain;
        case DIMENSIONS_TEMPLATE: return kDimensions;
        case PROCESSING_TEMPLATE: return kProcessing;
        case METHODS_TEMPLATE: return kMethods;
        case INFO_TEMPLATE: return kInfo;
        default: throw std::out_of_range("no dialog template " + std::to_string(id));
    }
}
