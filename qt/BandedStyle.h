// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's style, with tall scroll bars painted in bands. Qt's raster
// engine hands a fill of 96 scanlines or more to its thread pool and waits for
// it; waking those threads costs more than the fill (a 14x219 scroll bar took
// 0.16 to 0.33 ms on a virtual machine, 0.09 ms in bands). A check or a
// recording repaints its growing scroll bar on every frame, between ticks
// that may be due a millisecond apart.
#include <QProxyStyle>

class BandedStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;

    // Makes it the application's style, once.
    static void Install();
};
