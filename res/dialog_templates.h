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

// 9 main window, 134 dimensions, 135 processing, 137 methods, 141 info.
const DialogTemplate& dialogTemplate(int id);

// Identifiers of the standard buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
