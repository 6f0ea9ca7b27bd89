// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The icons and the bitmap, compiled in as SVG and looked up by resource number.
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace images {
// Empty icon for a number without an image.
QIcon Icon(int number);
// The image drawn at exactly this size (device-independent pixels).
QPixmap Pixmap(int number, QSize size, qreal devicePixelRatio = 1.0);
bool Exists(int number);
}  // namespace images
