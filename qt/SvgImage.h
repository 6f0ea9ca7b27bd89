// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An SVG drawn into an image: the program at run time and the build's
// pre-drawn window icons use this one drawing, so both give the same pixels.
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QSvgRenderer>

inline QImage SvgImage(QSvgRenderer& renderer, QSize pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    return image;
}
