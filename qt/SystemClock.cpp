// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/SystemClock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace SystemClock {
// Counter and SleepUntil share the steady clock, so setting the system time does not disturb them;
// Now reads the wall clock. SleepUntil returns at once for a counter already past.
int64_t Counter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SleepMs(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SleepUntil(int64_t counter) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(counter)));
}

LocalTime Now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0: 125 and 0 become 2025 and 1.
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
}  // namespace SystemClock
