// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialog templates: the data a dialog is built from (numbers, kinds, captions,
// positions in dialog units, styles). The Qt host lays widgets out from them.
#include <string>
#include <vector>

enum class ControlKind {
    PushButton,  // text button; Style::Default makes it the default button
    IconButton,  // push button showing an icon only
    CheckBox,
    PushLikeCheckBox,  // check box that looks like a push button
    RadioButton,       // auto radio; Style::Group starts a new group
    Edit,              // one-line edit
    Combo,             // drop-down combo box with editable text
    ComboList,         // drop-down list (no typing)
    ListBox,           // extended selection, tab stops
    Label,
    GroupBox,
    EtchedLine,
    Bitmap,
    Drawn,  // painted by its owner (DrawnControl), takes mouse, wheel and keys
    Table,  // rows of cells under column headers (the template's items)
};

namespace Style {
enum : unsigned {
    None = 0,
    Disabled = 1u << 0,
    Group = 1u << 1,       // first control of a radio group
    Default = 1u << 2,     // default push button
    DigitsOnly = 1u << 3,  // edit accepts digits only
    RightAlign = 1u << 4,
    Sunken = 1u << 5,  // label with a sunken frame
    Center = 1u << 6,
    VScroll = 1u << 7,
    MultiLine = 1u << 8,
    Sortable = 1u << 9,  // table: a header click sorts by its column
};
}

struct ControlTemplate {
    int id = -1;  // -1: static without number
    ControlKind kind = ControlKind::Label;
    std::string caption;
    int x = 0, y = 0, w = 0, h = 0;  // dialog units
    unsigned style = Style::None;
    std::vector<std::string> items;  // combo boxes; a table's column headers
    int image = 0;                   // icon or bitmap resource number
};

struct MenuItem {
    std::string text;  // empty: separator
    int command = 0;
};
struct MenuTemplate {
    struct Popup {
        std::string text;
        std::vector<MenuItem> items;
    };
    int id = 0;
    std::vector<Popup> popups;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int w = 0, h = 0;  // dialog units
    std::string font = "MS Shell Dlg";
    int pointSize = 8;
    const MenuTemplate* menu = nullptr;  // a menu bar above the controls
    bool minimizeBox = false;
    bool resizable = false;  // controls reaching the right or bottom edge grow with the window
    std::vector<ControlTemplate> controls;
};
