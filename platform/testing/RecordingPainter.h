// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A painter that keeps what is drawn, with fixed text metrics (6 pixels a
// character, 12 a line), so tests can check a drawn control's picture.
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Drawing.h"

struct DrawOp {
    enum Kind { Line, Frame, Fill, Text, Clip } kind = Line;
    Rect r;            // Line: from (x, y) to (w, h)
    std::string text;  // Text
    Color color;
    unsigned align = 0;
};

class RecordingPainter : public Painter {
public:
    static constexpr int kCharWidth = 6;
    static constexpr int kLineHeight = 12;

    Color RoleColor(ColorRole role) const override;
    int TextWidth(std::string_view text) const override;
    int TextHeight() const override { return kLineHeight; }
    void Line(int x0, int y0, int x1, int y1, Color color, int width) override;
    void Frame(const Rect& r, Color color) override;
    void Fill(const Rect& r, Color color) override;
    void Text(const Rect& r, std::string_view text, Color color, unsigned align) override;
    void Clip(const std::optional<Rect>& r) override;

    std::vector<DrawOp> ops;
    // The texts drawn, in order.
    std::vector<std::string> Texts() const;
    // The first text op drawing exactly this text, or null.
    const DrawOp* FindText(std::string_view text) const;
    // Lines of one colour.
    std::vector<DrawOp> LinesIn(Color color) const;
};

// Sizes a dialog's drawn control as a window of w × h pixels would and
// paints it, as the host does.
RecordingPainter RenderDrawn(Dialog& dlg, int id, int w, int h);
