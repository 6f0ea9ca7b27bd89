// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/PaintPacing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace paint_pacing {
namespace {

struct Held {
    QPointer<QWidget> window;
    QElapsedTimer* lastPaint;  // the window's own, valid while it lives
};

std::vector<Held>& HeldWindows() {
    static std::vector<Held> held;
    return held;
}

qint64 FrameMs(const QWidget& window) {
    const QScreen* screen = window.screen();
    const qreal rate = screen ? screen->refreshRate() : 60.0;
    return std::clamp<qint64>(qint64(1000.0 / (rate > 1.0 ? rate : 60.0)), 4, 50);
}

bool FrameOver(const QWidget& window, const QElapsedTimer& lastPaint) {
    return !lastPaint.isValid() || lastPaint.elapsed() >= FrameMs(window);
}

// The safety net when no tick comes: one timer for all windows, owned by the
// application so it goes before the event loop does.
QPointer<QTimer>& FallbackTimer() {
    static QPointer<QTimer> timer;
    return timer;
}

// Sends the held update requests whose frame is over; `all` also the others.
// With none left held, the safety net is taken down: fired later, it would
// paint at a moment no tick chose, perhaps just before a tick is due.
void Release(bool all) {
    auto& held = HeldWindows();
    std::erase_if(held, [all](const Held& h) {
        if (!h.window) return true;
        if (!all && !FrameOver(*h.window, *h.lastPaint)) return false;
        h.lastPaint->invalidate();
        QCoreApplication::postEvent(h.window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        return true;
    });
    if (held.empty() && FallbackTimer()) FallbackTimer()->stop();
}

void ArmFallback(qint64 ms) {
    QPointer<QTimer>& timer = FallbackTimer();
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] { Release(true); });
    }
    if (!timer->isActive()) timer->start(int(ms));
}

}  // namespace

bool Hold(QWidget& window, QElapsedTimer& lastPaint) {
    if (FrameOver(window, lastPaint)) {
        lastPaint.start();
        return false;
    }
    auto& held = HeldWindows();
    const bool known = std::any_of(held.begin(), held.end(), [&](const Held& h) { return h.window == &window; });
    if (!known) held.push_back({&window, &lastPaint});
    ArmFallback(FrameMs(window) * 3 / 2);
    return true;
}

void AfterTick() {
    if (!HeldWindows().empty()) Release(false);
}

}  // namespace paint_pacing
