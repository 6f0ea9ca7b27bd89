// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The platform's painter on a QPainter, with the widget's palette and font.
#include <QFontMetrics>
#include <QPalette>

#include "platform/Drawing.h"

class QPainter;

class QtMetrics : public TextMetrics {
public:
    explicit QtMetrics(const QFont& font) : fm_(font) {}
    int TextWidth(std::string_view text) const override;
    int TextHeight() const override { return fm_.height(); }

private:
    QFontMetrics fm_;
};

class QtPainter : public Painter {
public:
    QtPainter(QPainter& p, const QPalette& palette);
    Color RoleColor(ColorRole role) const override;
    int TextWidth(std::string_view text) const override;
    int TextHeight() const override;
    void Line(int x0, int y0, int x1, int y1, Color color, int width) override;
    void Frame(const Rect& r, Color color) override;
    void Fill(const Rect& r, Color color) override;
    void Text(const Rect& r, std::string_view text, Color color, unsigned align) override;
    void Clip(const std::optional<Rect>& r) override;

private:
    QPainter& p_;
    QPalette palette_;
};
