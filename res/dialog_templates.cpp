#include "res/dialog_templates.h"

#include <stdexcept>

namespace {

using K = ControlKind;

const DialogTemplate kMain = {
    9, "Quorvex", 401, 383,
    {
        {1010, K::GroupBox, "Directory", 7, 4, 388, 63, NONE},
        {-1, K::Label, "Input :", 16, 13, 27, 12, NONE},
        {-1, K::Label, "Output :", 16, 31, 29, 12, NONE},
        {1004, K::Edit, "", 52, 13, 240, 12, READ_ONLY},
        {1006, K::PushButton, "&Choose input directory", 302, 13, 89, 12, NONE},
        {1005, K::Edit, "", 52, 31, 240, 12, READ_ONLY},
        {1007, K::PushButton, "C&hoose output directory", 302, 31, 89, 12, NONE},
        {1008, K::CheckBox, "", 52, 50, 10, 11, NONE},
        {1090, K::Label, "S&earch images recursively", 64, 51, 110, 8, NONE},
        {1052, K::Label, "&Append to file names :", 219, 51, 73, 8, NONE},
        {1051, K::Edit, "", 302, 48, 88, 13, NONE},
        {1011, K::ListView, "", 7, 74, 388, 75, NONE},
        {1012, K::Label, "Number of images found :", 57, 150, 139, 9, NONE},
        {1013, K::Label, "Scaning message", 209, 150, 104, 9, NONE},
        {1043, K::GroupBox, "Resize parameters", 7, 277, 388, 74, NONE},
        {1042, K::Label, "Dimensions :", 16, 290, 243, 13, NONE},
        {1031, K::PushButton, "Re&size dimensions ...", 262, 287, 103, 17, NONE},
        {1045, K::Label, "Method :", 16, 311, 234, 8, NONE},
        {1046, K::Label, "&JPEG quality :", 16, 333, 45, 8, NONE},
        {1056, K::Edit, "", 75, 330, 42, 14, NONE},
        {1055, K::UpDown, "", 118, 330, 11, 14, NONE},
        {1091, K::CheckBox, "&Keep photo metadata (EXIF, XMP, IPTC)", 150, 333, 200, 10, NONE},
        {1009, K::PushButton, "Start &processing", 45, 356, 247, 19, NONE},
        {1015, K::PushButton, "&Quit", 302, 356, 89, 19, NONE},
        {1061, K::Custom, "", 7, 160, 388, 109, NONE},
        {1062, K::PushButton, "", 7, 151, 36, 6, NONE},
        {1065, K::Custom, "", 320, 151, 75, 7, NONE},
        {1032, K::PushButton, "R&esize method ...", 261, 308, 103, 17, NONE},
        {1088, K::PushButton, "Info", 7, 356, 30, 19, NONE},
    }};

const DialogTemplate kDimensions = {
    134, "Dimensions ...", 304, 190,
    {
        {-1, K::GroupBox, "Isotropic (preserving aspect ratio)", 7, 7, 290, 84, NONE},
        {1035, K::RadioButton, "&Isotropic ratio :", 14, 20, 120, 10, GROUP_START},
        {1039, K::Edit, "", 150, 18, 60, 13, RIGHT_ALIGNED},
        {-1, K::Label, "%", 214, 20, 30, 8, NONE},
        {1036, K::RadioButton, "Fixed &width :", 14, 37, 120, 10, NONE},
        {1040, K::Edit, "", 150, 35, 60, 13, RIGHT_ALIGNED},
        {-1, K::Label, "pixels", 214, 37, 30, 8, NONE},
        {1037, K::RadioButton, "Fixed &heigh :", 14, 54, 120, 10, NONE},
        {1042, K::Edit, "", 150, 52, 60, 13, RIGHT_ALIGNED},
        {-1, K::Label, "pixels", 214, 54, 30, 8, NONE},
        {1038, K::RadioButton, "Fit at best &standard screen size :", 14, 71, 132, 10, NONE},
        {1041, K::ComboBox, "", 150, 69, 70, 80, SORTED},
        {-1, K::GroupBox, "Anistropic", 7, 96, 290, 68, NONE},
        {1057, K::RadioButton, "Custom &ratio :", 14, 109, 100, 10, NONE},
        {1043, K::Edit, "", 150, 107, 50, 13, RIGHT_ALIGNED},
        {-1, K::Label, "X", 204, 109, 8, 8, NONE},
        {1046, K::Edit, "", 214, 107, 50, 13, RIGHT_ALIGNED},
        {-1, K::Label, "%", 268, 109, 20, 8, NONE},
        {1058, K::RadioButton, "&Custom dimensions :", 14, 127, 100, 10, NONE},
        {1044, K::Edit, "", 150, 125, 50, 13, RIGHT_ALIGNED},
        {-1, K::Label, "X", 204, 127, 8, 8, NONE},
        {1047, K::Edit, "", 214, 125, 50, 13, RIGHT_ALIGNED},
        {-1, K::Label, "pixels", 268, 127, 24, 8, NONE},
        {1045, K::RadioButton, "S&tandard screen size :", 14, 145, 100, 10, NONE},
        {1048, K::ComboBox, "", 150, 143, 70, 80, SORTED},
        {1059, K::CheckBox, "&Never enlarge", 14, 171, 120, 10, NONE},
        {IDOK, K::DefaultButton, "OK", 186, 169, 50, 14, NONE},
        {IDCANCEL, K::PushButton, "Cancel", 247, 169, 50, 14, NONE},
    }};

const DialogTemplate kProcessing = {
    135, "Processing images", 404, 127,
    {
        {1049, K::DefaultButton, "Stop process", 150, 105, 111, 14, NONE},
        {1047, K::Progress, "", 26, 14, 350, 19, NO_TAB_STOP},
        {1048, K::Label, "", 26, 41, 347, 16, NONE},
        {1050, K::Label, "", 26, 56, 347, 16, NONE},
        {1051, K::Label, "", 26, 72, 347, 16, NONE},
        {1095, K::Label, "", 26, 89, 347, 8, NONE},
    }};

const DialogTemplate kMethods = {
    137, "Methods", 525, 359,
    {
        {-1, K::GroupBox, "Methods", 7, 7, 100, 132, NONE},
        {1066, K::RadioButton, "Nearest neighbour", 14, 19, 75, 10, GROUP_START},
        {1081, K::RadioButton, "Bilinear", 14, 39, 39, 10, NONE},
        {1039, K::RadioButton, "Biquadratic ", 14, 59, 83, 10, NONE},
        {1041, K::RadioButton, "Biquadratic sharp", 14, 80, 83, 10, NONE},
        {1040, K::RadioButton, "Bicubic", 14, 100, 37, 10, NONE},
        {1042, K::RadioButton, "Bicubic sharp", 14, 120, 57, 10, NONE},
        {1086, K::CheckBox, "Resize preview ", 14, 318, 66, 10, NONE},
        {1085, K::Label, "", 14, 337, 296, 15, NONE},
        {-1, K::GroupBox, "Preview", 115, 6, 402, 323, NONE},
        {1083, K::ComboBox, "", 125, 17, 382, 202, NONE},
        {1084, K::Custom, "", 125, 39, 383, 281, NONE},
        {IDCANCEL, K::PushButton, "Cancel", 401, 338, 50, 14, NONE},
        {IDOK, K::DefaultButton, "OK", 457, 338, 50, 14, NONE},
    }};

const DialogTemplate kInfo = {
    141, "Info", 246, 143,
    {
        {IDOK, K::DefaultButton, "OK", 38, 122, 172, 14, NONE},
        {1091, K::CenteredLabel, "", 7, 7, 232, 24, NONE},
        {1089, K::Label, "Version : ", 83, 32, 84, 8, NONE},
        {1093, K::Custom, "", 67, 102, 114, 8, NONE},
    }};

}  // namespace

const DialogTemplate& dialogTemplate(int id) {
    switch (id) {
        case 9: return kMain;
        case 134: return kDimensions;
        case 135: return kProcessing;
        case 137: return kMethods;
        case 141: return kInfo;
        default: throw std::out_of_range("no dialog template " + std::to_string(id));
    }
}
