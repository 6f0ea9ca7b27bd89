// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window timer that keeps its time to the microsecond: absolute deadlines
// on a timerfd watched by the event loop, so neither the event loop's
// millisecond waits nor its wake-up delay lengthen a period.
#include <QObject>
#include <cstdint>
#include <functional>

class QSocketNotifier;
class QTimer;

class TickTimer : public QObject {
public:
    explicit TickTimer(std::function<void()> onTick);
    ~TickTimer() override;
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // Arms or re-arms the repeating timer. Re-armed from inside its own tick,
    // the next tick comes the period after the end of this tick's work, counted
    // from the moment the tick was due rather than from its late wake-up; a tick
    // later than the period starts afresh from now. Not set again in its tick,
    // it repeats on its grid.
    void Start(int64_t periodNs);
    // Re-armed from inside its own tick: the next tick is due the period after
    // this tick was due, whatever the handler took; at once when that has
    // passed, the period after counted from then. Outside its tick as Start.
    void StartFromDue(int64_t periodNs);
    void Stop();
    bool IsActive() const { return active_; }

    // CLOCK_MONOTONIC in nanoseconds, the clock of every deadline.
    static int64_t NowNs();

private:
    void Fire();
    void Arm(int64_t deadlineNs);

    std::function<void()> onTick_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* fallback_ = nullptr;  // only when no timerfd can be had
    bool active_ = false;
    int64_t periodNs_ = 0;
    int64_t deadlineNs_ = 0;
    // the tick being handled: when it was due and when it began
    bool inTick_ = false;
    bool rearmedInTick_ = false;
    int64_t tickDueNs_ = 0;
    int64_t tickBeganNs_ = 0;
};
