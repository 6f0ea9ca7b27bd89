// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/testing/RecordingPainter.h"

Color RecordingPainter::RoleColor(ColorRole role) const {
    switch (role) {
    case ColorRole::Base: return {255, 255, 255};
    case ColorRole::Text: return {0, 0, 0};
    case ColorRole::Grid: return {160, 160, 160};
    case ColorRole::Highlight: return {48, 140, 198};
    case ColorRole::HighlightedText: return {255, 255, 255};
    case ColorRole::Window: return {239, 239, 239};
    }
    return {};
}

int RecordingPainter::TextWidth(std::string_view text) const {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n * kCharWidth;
}

void RecordingPainter::Line(int x0, int y0, int x1, int y1, Color color, int) {
    ops.push_back({DrawOp::Line, {x0, y0, x1, y1}, {}, color, 0});
}
void RecordingPainter::Frame(const Rect& r, Color color) { ops.push_back({DrawOp::Frame, r, {}, color, 0}); }
void RecordingPainter::Fill(const Rect& r, Color color) { ops.push_back({DrawOp::Fill, r, {}, color, 0}); }
void RecordingPainter::Text(const Rect& r, std::string_view text, Color color, unsigned align) {
    ops.push_back({DrawOp::Text, r, std::string(text), color, align});
}
void RecordingPainter::Clip(const std::optional<Rect>& r) {
    ops.push_back({DrawOp::Clip, r.value_or(Rect{}), {}, {}, 0});
}

std::vector<std::string> RecordingPainter::Texts() const {
    std::vector<std::string> out;
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Text) out.push_back(op.text);
    return out;
}

const DrawOp* RecordingPainter::FindText(std::string_view text) const {
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Text && op.text == text) return &op;
    return nullptr;
}

std::vector<DrawOp> RecordingPainter::LinesIn(Color color) const {
    std::vector<DrawOp> out;
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Line && op.color == color) out.push_back(op);
    return out;
}

RecordingPainter RenderDrawn(Dialog& dlg, int id, int w, int h) {
    RecordingPainter p;
    dlg.ResizeDrawn(id, w, h, p);
    if (DrawnControl* d = dlg.Drawn(id)) d->Paint(p, {0, 0, w, h});
    return p;
}
