// Dialog templates as data: every control with its identifier, kind, text and place in
// dialog units, in tab order. The window builds real widgets from them.
#pragma once

#include <vector>

enum class ControlKind {
    GroupBox,
    Label,          // left-aligned static text
    CenteredLabel,  // centred static text
    Edit,
    PushButton,
    DefaultButton,
    CheckBox,
    RadioButton,
    ListView,       // report view with columns
    UpDown,         // small up-down control beside its buddy edit
    ComboBox,       // drop-down list
    Progress,       // 0..1000
    Custom,         // made by the dialog itself (preview, splitter, link)
};

enum ControlFlags : unsigned {
    NONE = 0,
    READ_ONLY = 1u << 0,
    GROUP_START = 1u << 1,  // starts a radio group
    SORTED = 1u << 2,       // a combo box that sorts its items
    RIGHT_ALIGNED = 1u << 3,
    NO_TAB_STOP = 1u << 4,
};

struct ControlTemplate {
    int id;  // -1: no identifier
    ControlKind kind;
    const char* text;
    int x, y, w, h;  // dialog units
    unsigned flags;
};

struct DialogTemplate {
    int id;
    const char* caption;
    int width, height;  // dialog units
    std::vector<ControlTemplate> controls;
};

// The templates, and one enum per template naming its controls' identifiers (the numbers are
// the templates' own and are kept).
enum TemplateId : int {
    MAIN_TEMPLATE = 9,
    DIMENSIONS_TEMPLATE = 134,
    PROCESSING_TEMPLATE = 135,
    METHODS_TEMPLATE = 137,
    INFO_TEMPLATE = 141,
};

// The main window (MAIN_TEMPLATE).
namespace MainCtl {
enum Id : int {
    DIRECTORY_GROUP = 1010,
    INPUT_DIR = 1004,
    CHOOSE_INPUT = 1006,
    OUTPUT_DIR = 1005,
    CHOOSE_OUTPUT = 1007,
    RECURSIVE = 1008,
    RECURSIVE_LABEL = 1090,
    APPEND_LABEL = 1052,
    APPEND_TEXT = 1051,
    IMAGE_LIST = 1011,
    IMAGE_COUNT = 1012,
    SCAN_MESSAGE = 1013,
    RESIZE_GROUP = 1043,
    DIMENSIONS_TEXT = 1042,
    DIMENSIONS_BUTTON = 1031,
    METHOD_TEXT = 1045,
    QUALITY_LABEL = 1046,
    QUALITY_EDIT = 1056,
    QUALITY_SPIN = 1055,
    KEEP_METADATA = 1091,
    START = 1009,
    QUIT = 1015,
    PREVIEW = 1061,
    PREVIEW_TOGGLE = 1062,
    SPLITTER = 1065,
    METHOD_BUTTON = 1032,
    INFO = 1088,
};
}  // namespace MainCtl

// The Dimensions dialog (DIMENSIONS_TEMPLATE).
namespace DimensionsCtl {
enum Id : int {
    ISO_RATIO = 1035,
    ISO_RATIO_PERCENT = 1039,
    ISO_FIXED_WIDTH = 1036,
    ISO_WIDTH = 1040,
    ISO_FIXED_HEIGHT = 1037,
    ISO_HEIGHT = 1042,
    ISO_BEST_STD = 1038,
    ISO_STD_LIST = 1041,
    ANI_RATIO = 1057,
    ANI_RATIO_W_PERCENT = 1043,
    ANI_RATIO_H_PERCENT = 1046,
    ANI_CUSTOM_SIZE = 1058,
    ANI_WIDTH = 1044,
    ANI_HEIGHT = 1047,
    ANI_STD = 1045,
    ANI_STD_LIST = 1048,
    NEVER_ENLARGE = 1059,
};
}  // namespace DimensionsCtl

// The processing dialog (PROCESSING_TEMPLATE).
namespace ProcessingCtl {
enum Id : int {
    STOP = 1049,
    PROGRESS = 1047,
    FILE_LINE = 1048,
    TARGET_LINE = 1050,
    SIZES_LINE = 1051,
    METHOD_LINE = 1095,
};
}  // namespace ProcessingCtl

// The Methods dialog (METHODS_TEMPLATE).
namespace MethodsCtl {
enum Id : int {
    NEAREST = 1066,
    BILINEAR = 1081,
    BIQUADRATIC = 1039,
    BIQUADRATIC_SHARP = 1041,
    BICUBIC = 1040,
    BICUBIC_SHARP = 1042,
    RESIZE_PREVIEW = 1086,
    PREVIEW_STATUS = 1085,
    IMAGE_LIST = 1083,
    PREVIEW = 1084,
};
}  // namespace MethodsCtl

// The Info dialog (INFO_TEMPLATE).
namespace InfoCtl {
enum Id : int {
    OWNER_TEXT = 1091,
    VERSION_TEXT = 1089,
    LINK = 1093,
};
}  // namespace InfoCtl

const DialogTemplate& dialogTemplate(int id);

// Identifiers of the standard buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
