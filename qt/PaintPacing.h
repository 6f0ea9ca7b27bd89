// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Window repaints at most once per frame of the screen. A window that changes
// on every tick of a fast timer (a check at 1 ms lines) would otherwise paint
// a thousand times a second, and a paint in progress holds up the next tick.
// A repaint held back is done right after the next tick's handler, so it has
// the rest of that period, or after a frame and a half when no tick comes.
#include <QElapsedTimer>

class QWidget;

namespace paint_pacing {

// For a top-level window's update request: true when the window painted less
// than a frame ago and the request is held back; false lets it paint now.
bool Hold(QWidget& window, QElapsedTimer& lastPaint);

// Called by the tick timer after each tick's handler.
void AfterTick();

}  // namespace paint_pacing
