// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/TickTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <utility>

#include "qt/PaintPacing.h"

namespace {
constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kNsPerMs = 1000000;
// Periods from 5 ms on wake a little before their deadline: 1 % of the
// period, at least 0.2 ms and at most 1 ms. The longer the core slept, the
// later it wakes.
constexpr int64_t kEarlyFromNs = 5 * kNsPerMs;
constexpr int64_t kEarlyMinNs = 200000;
constexpr int64_t kEarlyMaxNs = kNsPerMs;

int64_t EarlyNs(int64_t periodNs) {
    if (periodNs < kEarlyFromNs) return 0;
    return std::clamp(periodNs / 100, kEarlyMinNs, kEarlyMaxNs);
}

timespec ToTimespec(int64_t ns) { return timespec{time_t(ns / kNsPerSecond), long(ns % kNsPerSecond)}; }
}  // namespace

int64_t TickTimer::NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

TickTimer::TickTimer(std::function<void()> onTick) : onTick_(std::move(onTick)) {
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { Fire(); });
    } else {
        // Out of descriptors: Qt's own timer, to the millisecond.
        fallback_ = new QTimer(this);
        fallback_->setSingleShot(true);
        fallback_->setTimerType(Qt::PreciseTimer);
        QObject::connect(fallback_, &QTimer::timeout, this, [this] { Fire(); });
    }
}

TickTimer::~TickTimer() {
    if (notifier_) notifier_->setEnabled(false);
    if (fd_ >= 0) ::close(fd_);
}

void TickTimer::Arm(int64_t deadlineNs) {
    deadlineNs_ = deadlineNs;
    if (fd_ >= 0) {
        itimerspec spec{};
        // After a long wait the core sleeps deeply and the event loop's path
        // to the handler is cold: woken a little early, the tick then waits
        // the rest to its deadline and starts on time.
        const int64_t earlyNs = EarlyNs(periodNs_);
        const bool early = earlyNs > 0 && deadlineNs - NowNs() > earlyNs;
        spec.it_value = ToTimespec(early ? deadlineNs - earlyNs : deadlineNs);
        timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr);
    } else {
        const int64_t left = deadlineNs - NowNs();
        fallback_->start(int(left <= 0 ? 0 : (left + kNsPerMs - 1) / kNsPerMs));
    }
}

void TickTimer::Start(int64_t periodNs) {
    const int64_t now = NowNs();
    periodNs_ = periodNs;
    active_ = true;
    int64_t next = now + periodNs;
    if (inTick_) {
        rearmedInTick_ = true;
        // The time this tick has worked so far counts from when it was due, so
        // the wake-up delay of one tick does not lengthen the next period.
        if (tickBeganNs_ - tickDueNs_ <= periodNs) next = tickDueNs_ + (now - tickBeganNs_) + periodNs;
    }
    Arm(next);
}

void TickTimer::StartFromDue(int64_t periodNs) {
    if (!inTick_) {
        Start(periodNs);
        return;
    }
    periodNs_ = periodNs;
    active_ = true;
    rearmedInTick_ = true;
    Arm(std::max(tickDueNs_ + periodNs, NowNs()));
}

void TickTimer::Stop() {
    active_ = false;
    if (fd_ >= 0) {
        const itimerspec off{};
        timerfd_settime(fd_, TFD_TIMER_ABSTIME, &off, nullptr);
    } else {
        fallback_->stop();
    }
}

void TickTimer::Fire() {
    if (fd_ >= 0) {
        uint64_t expirations = 0;
        if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations) return;  // disarmed meanwhile
    }
    if (!active_) return;
    const int64_t due = deadlineNs_;
    if (fd_ >= 0) {
        // The timerfd woke at most the early margin before the deadline; the
        // rest is waited awake: a second short sleep wakes about as late as
        // the long one did.
        while (NowNs() < due) {
        }
    }

    // a nested tick (a box open in the handler) keeps the outer tick's times
    const bool outerInTick = inTick_, outerRearmed = rearmedInTick_;
    const int64_t outerDue = tickDueNs_, outerBegan = tickBeganNs_;
    inTick_ = true;
    rearmedInTick_ = false;
    tickDueNs_ = due;
    // Taken last, so what the handler does before its output is all that
    // lies between this moment and the row's start.
    const int64_t began = NowNs();
    tickBeganNs_ = began;
    QPointer<TickTimer> self(this);
    onTick_();
    // what the tick changed is painted now, with the period ahead of it
    paint_pacing::AfterTick();
    if (!self) return;
    const bool rearmed = rearmedInTick_;
    inTick_ = outerInTick;
    rearmedInTick_ = outerRearmed;
    tickDueNs_ = outerDue;
    tickBeganNs_ = outerBegan;
    // Not set again by its handler: it repeats on its grid, and a period
    // missed before the tick began is skipped. Armed only now, so a handler
    // that sets it again reaches its output without a wasted re-arm; a tick
    // of the same timer would be dropped while the handler runs anyway.
    if (active_ && !rearmed) Arm(began - due > periodNs_ ? began + periodNs_ : due + periodNs_);
}
