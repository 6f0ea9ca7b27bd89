// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawn controls: a control whose owner paints it through an abstract
// painter and takes the mouse, the wheel and keys. The hosts paint with
// their own means (the Qt host with QPainter, the test host into a record).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Color {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Color&) const = default;
};

// Colours of the desktop's theme, so a drawing fits a dark theme as well.
enum class ColorRole { Base, Text, Grid, Highlight, HighlightedText, Window };

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool operator==(const Rect&) const = default;
};

namespace Align {
enum : unsigned {
    Left = 0,
    HCenter = 1u << 0,
    Right = 1u << 1,
    Top = 0,
    VCenter = 1u << 2,
    Bottom = 1u << 3,
};
}

// Texts are UTF-8; metrics are in the host's pixels.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual int TextWidth(std::string_view text) const = 0;
    virtual int TextHeight() const = 0;
};

class Painter : public TextMetrics {
public:
    virtual Color RoleColor(ColorRole role) const = 0;

    virtual void Line(int x0, int y0, int x1, int y1, Color color, int width = 1) = 0;
    virtual void Frame(const Rect& r, Color color) = 0;  // the outline inside r
    virtual void Fill(const Rect& r, Color color) = 0;
    // A text inside r, aligned by Align flags; what does not fit is cut off.
    virtual void Text(const Rect& r, std::string_view text, Color color,
                      unsigned align = Align::Left | Align::VCenter) = 0;
    // Drawing outside r is cut off until the clip is reset (nullopt).
    virtual void Clip(const std::optional<Rect>& r) = 0;
};

enum class MouseButton { None, Left, Right, Middle };
enum class MouseAction { Press, Move, Release, DoubleClick };

namespace Modifier {
enum : unsigned { None = 0, Shift = 1u << 0, Control = 1u << 1, Alt = 1u << 2 };
}

// Keys a drawn control or a table takes; letters and digits by their
// upper-case character ('C', '5').
enum class KeyCode : int {
    Left = 0x1000,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Delete,
    Backspace,
    Insert,
    Plus,
    Minus,
    Space,
    Enter,
    Escape,
    F2,
};
inline KeyCode CharKey(char upper) { return KeyCode(int(static_cast<unsigned char>(upper))); }

struct MouseEvent {
    MouseAction action = MouseAction::Press;
    MouseButton button = MouseButton::Left;  // Move: the button held, if any
    int x = 0, y = 0;                        // in the control's pixels
    unsigned modifiers = Modifier::None;
};

// A scroll bar the host shows below the drawing; the owner works in its own
// range of steps.
struct ScrollBarState {
    bool enabled = false;
    int maximum = 0;  // values run 0..maximum
    int page = 1;
    int value = 0;
};

// The owner of a drawn control. Sizes are the drawing's area in pixels,
// without the scroll bar.
class DrawnControl {
public:
    virtual ~DrawnControl() = default;
    virtual void Paint(Painter& painter, const Rect& area) = 0;
    // The drawing's size changed; also before painting into an image.
    virtual void Resized(int /*width*/, int /*height*/, const TextMetrics&) {}
    virtual void Mouse(const MouseEvent&) {}
    // steps > 0: the wheel turned away from the user.
    virtual void Wheel(int /*steps*/, int /*x*/, int /*y*/, unsigned /*modifiers*/) {}
    // Returns whether the key was taken.
    virtual bool Key(KeyCode, unsigned /*modifiers*/) { return false; }
    // A horizontal scroll bar, when the control has one.
    virtual std::optional<ScrollBarState> HorizontalScroll() const { return std::nullopt; }
    virtual void ScrollBarMoved(int /*value*/) {}
};
