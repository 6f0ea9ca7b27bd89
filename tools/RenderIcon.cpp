// SPDX-License-Identifier: GPL-3.0-or-later
// Renders an SVG as a square image at build time: a PNG for the desktop's icon
// theme, or (out.rgba) the pixels as they are, premultiplied R, G, B, A bytes
// row by row, for the window icons compiled into the program.
//   quendrix_render_icon <in.svg> <size> <out.png|out.rgba>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

#include "qt/SvgImage.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "Aufruf: %s <ein.svg> <Größe> <aus.png|aus.rgba>\n", argv[0]);
        return 2;
    }
    // No window is shown; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int size = std::atoi(argv[2]);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid() || size <= 0 || size > 1024) {
        std::fprintf(stderr, "%s: kann %s nicht in %s Punkten zeichnen\n", argv[0], argv[1], argv[2]);
        return 1;
    }
    const QImage image = SvgImage(svg, QSize(size, size));
    const QString out = QString::fromLocal8Bit(argv[3]);
    bool written = false;
    if (out.endsWith(QLatin1String(".rgba"))) {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        QFile file(out);
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (int y = 0; written && y < size; ++y)
            written =
                file.write(reinterpret_cast<const char*>(rgba.constScanLine(y)), qint64(size) * 4) == qint64(size) * 4;
        written = written && file.flush();
    } else {
        written = image.save(out, "PNG");
    }
    if (!written) {
        std::fprintf(stderr, "%s: kann %s nicht schreiben\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
