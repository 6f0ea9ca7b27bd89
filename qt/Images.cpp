// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/Images.h"

#include "qt/SvgImage.h"
#include "res/IconTables.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QResource>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace {
QString PathOf(int number) {
    const char* file = ImageFileName(number);
    return file ? QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file)) : QString();
}

// The image as the build drew it at a window icon size, if it did: its pixels
// lie uncompressed in the program.
QPixmap PreDrawn(int number, QSize size) {
    const char* file = ImageFileName(number);
    if (!file || size.width() != size.height()) return {};
    const int side = size.width();
    const QResource drawn(QStringLiteral(":/icons/drawn/%1-%2.rgba").arg(QLatin1String(file)).arg(side));
    if (!drawn.isValid()) return {};
    const QByteArray bytes = drawn.uncompressedData();
    if (bytes.size() != qsizetype(side) * side * 4) return {};
    return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(bytes.constData()), side, side, side * 4,
                                     QImage::Format_RGBA8888_Premultiplied));
}
}  // namespace

namespace images {

bool Exists(int number) {
    const QString path = PathOf(number);
    return !path.isEmpty() && QFile::exists(path);
}

QPixmap Pixmap(int number, QSize size, qreal devicePixelRatio) {
    if (!Exists(number) || size.isEmpty()) return {};
    // Rendered by QSvgRenderer itself, so no image-format plugin is needed.
    QSvgRenderer renderer(PathOf(number));
    if (!renderer.isValid()) return {};
    QImage image = SvgImage(renderer, size * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    return QPixmap::fromImage(image);
}

namespace {
// Draws the image when a size is first asked for: building a window with many
// image buttons renders nothing before the window is shown.
class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(int number) : number_(number) {}
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const quint64 key = (quint64(quint32(size.width())) << 32) | (quint64(quint16(size.height())) << 16) |
                            (quint64(mode) << 8) | quint64(state);
        auto it = cache_.constFind(key);
        if (it != cache_.constEnd()) return *it;
        // A window's icon at start-up: pixels the build drew, as the
        // drawing here would (four SVG drawings were a twentieth of the start).
        QPixmap pm = PreDrawn(number_, size);
        if (pm.isNull()) pm = Pixmap(number_, size);
        if (mode != QIcon::Normal && !pm.isNull()) {
            // the style's own greyed or highlighted image, as for a pixmap icon
            QStyleOption option;
            option.palette = QApplication::palette();
            const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pm, &option);
            if (!generated.isNull()) pm = generated;
        }
        cache_.insert(key, pm);
        return pm;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QIconEngine* clone() const override { return new SvgIconEngine(number_); }
    QString key() const override { return QStringLiteral("quendrix-svg"); }

private:
    int number_;
    QHash<quint64, QPixmap> cache_;
};
}  // namespace

QIcon Icon(int number) {
    static QHash<int, QIcon> cache;
    auto it = cache.find(number);
    if (it != cache.end()) return *it;
    const QIcon icon = Exists(number) ? QIcon(new SvgIconEngine(number)) : QIcon();
    cache.insert(number, icon);
    return icon;
}

}  // namespace images
