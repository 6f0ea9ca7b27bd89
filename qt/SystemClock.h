// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's clocks as both hosts give them (the window and the command
// line): the counter is the steady clock's nanoseconds, so a counter value is
// that clock's own time point to sleep until.
#include <cstdint>

#include "platform/Host.h"

namespace SystemClock {
constexpr int64_t kCounterFrequency = 1000000000;
int64_t Counter();
void SleepMs(unsigned ms);
void SleepUntil(int64_t counter);
LocalTime Now();
}  // namespace SystemClock
