#include "qt/Images.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

namespace {
QString PathOf(int number) { return QStringLiteral(":/icons/%1.svg").arg(number); }
}  // namespace

namespace images {

bool Exists(int number) { return number > 0 && QFile::exists(PathOf(number)); }

QPixmap Pixmap(int number, QSize size, qreal devicePixelRatio) {
    if (!Exists(number) || size.isEmpty()) return {};
    // Rendered by QSvgRenderer itself, so no image-format plugin is needed.
    QSvgRenderer renderer(PathOf(number));
    if (!renderer.isValid()) return {};
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return QPixmap::fromImage(image);
}

QIcon Icon(int number) {
    static QHash<int, QIcon> cache;
    auto it = cache.find(number);
    if (it != cache.end()) return *it;
    QIcon icon;
    if (Exists(number))
        for (int s : {16, 20, 22, 24, 28, 32, 40, 48, 64, 96, 128, 256}) icon.addPixmap(Pixmap(number, QSize(s, s)));
    cache.insert(number, icon);
    return icon;
}

}  // namespace images
