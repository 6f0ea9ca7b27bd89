// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/QtPainter.h"

#include <QPainter>

namespace {
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QColor Q(Color c) { return QColor(c.r, c.g, c.b); }
Color FromQ(const QColor& c) { return {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())}; }
QRect Q(const Rect& r) { return QRect(r.x, r.y, r.w, r.h); }
}  // namespace

int QtMetrics::TextWidth(std::string_view text) const { return fm_.horizontalAdvance(Q(text)); }

QtPainter::QtPainter(QPainter& p, const QPalette& palette) : p_(p), palette_(palette) {}

Color QtPainter::RoleColor(ColorRole role) const {
    switch (role) {
    case ColorRole::Base: return FromQ(palette_.color(QPalette::Base));
    case ColorRole::Text: return FromQ(palette_.color(QPalette::Text));
    case ColorRole::Grid: return FromQ(palette_.color(QPalette::Mid));
    case ColorRole::Highlight: return FromQ(palette_.color(QPalette::Highlight));
    case ColorRole::HighlightedText: return FromQ(palette_.color(QPalette::HighlightedText));
    case ColorRole::Window: return FromQ(palette_.color(QPalette::Window));
    }
    return {};
}

int QtPainter::TextWidth(std::string_view text) const { return p_.fontMetrics().horizontalAdvance(Q(text)); }
int QtPainter::TextHeight() const { return p_.fontMetrics().height(); }

void QtPainter::Line(int x0, int y0, int x1, int y1, Color color, int width) {
    p_.setPen(QPen(Q(color), width));
    p_.drawLine(x0, y0, x1, y1);
}

void QtPainter::Frame(const Rect& r, Color color) {
    if (r.w <= 0 || r.h <= 0) return;
    p_.setPen(QPen(Q(color), 1));
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(r.x, r.y, r.w - 1, r.h - 1);
}

void QtPainter::Fill(const Rect& r, Color color) { p_.fillRect(Q(r), Q(color)); }

void QtPainter::Text(const Rect& r, std::string_view text, Color color, unsigned align) {
    Qt::Alignment a = (align & Align::HCenter) ? Qt::AlignHCenter
                      : (align & Align::Right) ? Qt::AlignRight
                                               : Qt::AlignLeft;
    a |= (align & Align::VCenter) ? Qt::AlignVCenter : (align & Align::Bottom) ? Qt::AlignBottom : Qt::AlignTop;
    p_.setPen(Q(color));
    p_.save();
    p_.setClipRect(Q(r), Qt::IntersectClip);
    p_.drawText(Q(r), int(a) | Qt::TextSingleLine, Q(text));
    p_.restore();
}

void QtPainter::Clip(const std::optional<Rect>& r) {
    if (r)
        p_.setClipRect(Q(*r));
    else
        p_.setClipping(false);
}
