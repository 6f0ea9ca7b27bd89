// Draws each SVG at the window icon sizes into <folder>/<name>-<side>.rgba at
// build time: the pixels as they are (premultiplied R, G, B, A bytes, row by
// row), so a window shown at start-up takes its icon without drawing the SVG
// four times or decoding an image file.
//   quendrix_render_icons <folder> <file.svg>...
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

#include "qt/SvgImage.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: quendrix_render_icons <folder> <file.svg>...\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const QString svg = QString::fromLocal8Bit(argv[i]);
        QSvgRenderer renderer(svg);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "%s: not a valid SVG\n", argv[i]);
            return 1;
        }
        for (int side : kWindowIconSides) {
            const QString path =
                QStringLiteral("%1/%2-%3.rgba").arg(folder, QFileInfo(svg).completeBaseName()).arg(side);
            const QImage image =
                SvgImage(renderer, QSize(side, side)).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
            QFile file(path);
            bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            for (int y = 0; ok && y < side; ++y)
                ok = file.write(reinterpret_cast<const char*>(image.constScanLine(y)), qint64(side) * 4) ==
                     qint64(side) * 4;
            if (!ok || !file.flush()) {
                std::fprintf(stderr, "%s: not written\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
