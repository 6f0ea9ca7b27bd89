// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/BandedStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace {
// Device rows; below the engine's threshold for handing a fill to threads.
constexpr int kBandRows = 64;
}  // namespace

void BandedStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const {
    const QRect r = option->rect;
    // Bands meet on whole device pixels only at a whole scale factor (the
    // screen's, or that of an image the widget is rendered into).
    const QTransform toDevice = painter->deviceTransform();
    const qreal ratio = toDevice.m11();
    const bool whole =
        toDevice.type() <= QTransform::TxScale && toDevice.m22() == ratio && ratio >= 1 && ratio == std::floor(ratio);
    if (control != CC_ScrollBar || !whole || r.height() * ratio <= kBandRows) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Each band is drawn whole into an image of its own: the image's edge
    // bounds every fill (a clip would not, as the style replaces it in places),
    // and the image goes onto the widget in one fill of the band's rows.
    const int rows = kBandRows / int(ratio);
    for (int y = r.top(); y <= r.bottom(); y += rows) {
        const QSize size(r.width(), std::min(rows, r.bottom() + 1 - y));
        QImage band(size * ratio, QImage::Format_ARGB32_Premultiplied);
        band.setDevicePixelRatio(ratio);
        band.fill(Qt::transparent);
        QPainter bandPainter(&band);
        bandPainter.translate(-r.left(), -y);
        QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
        bandPainter.end();
        painter->drawImage(QPoint(r.left(), y), band);
    }
}

void BandedStyle::Install() {
    // With no base given, the proxy takes the desktop's style (or -style).
    if (!dynamic_cast<BandedStyle*>(QApplication::style())) QApplication::setStyle(new BandedStyle);
}
