// SPDX-License-Identifier: GPL-3.0-or-later
// The timer model of the test host: ticks as a real timer gives them, so a
// handler that sleeps or waits in a box gets the same ticks as on Qt.
#include <gtest/gtest.h>

#include <map>

#include "platform/Dialog.h"
#include "platform/testing/TestHost.h"

namespace {
const DialogTemplate& Empty(int id) {
    static std::map<int, DialogTemplate> templates;
    DialogTemplate& t = templates[id];
    t.id = id;
    t.caption = "Probe";
    return t;
}

// Ticks cost what a row says: a sleep on every tick, and once, on the first
// tick, a longer sleep or a box that stays open for a while.
class Ticker : public Dialog {
public:
    explicit Ticker(TestHost& h, int tpl = 800) : Dialog(h, Empty(tpl)), host_(h) {}
    unsigned costMs = 0, firstSleepMs = 0, firstBoxMs = 0;
    int handled = 0;

protected:
    void OnTimer(int) override {
        if (++handled == 1) {
            if (firstSleepMs) host_.SleepMs(firstSleepMs);
            if (firstBoxMs) {
                host_.Answer({0, firstBoxMs, {}});
                MessageBox("wartet", "Probe", MsgIcon::None);
            }
        }
        if (costMs) host_.SleepMs(costMs);
    }

private:
    TestHost& host_;
};
}  // namespace

TEST(TimerModel, TicksAsARealTimerGivesThem) {
    struct Row {
        const char* what;
        unsigned period, costMs, firstSleepMs, firstBoxMs;
        int64_t advanceMs;
        int ticks;
    } rows[] = {
        {"cheap handler", 10, 0, 0, 0, 100, 10},
        {"period 0 runs as 1 ms", 0, 0, 0, 0, 10, 10},
        {"period 1", 1, 0, 0, 0, 10, 10},
        {"not yet due", 10, 0, 0, 0, 9, 0},
        // back to back when every tick takes longer than the period: 10, 35, 60, ... 285
        {"handler costs 2.5 periods", 10, 25, 0, 0, 300, 12},
        {"handler costs one period: still every tick", 10, 10, 0, 0, 100, 10},
        // one slow tick: no burst of the missed periods afterwards (10, 110, 120 ... 200)
        {"first tick sleeps 100 ms", 10, 0, 100, 0, 200, 11},
        // the ticks while its box is open are dropped, then on schedule (10, 120 ... 200)
        {"first tick waits 100 ms in a box", 10, 0, 0, 100, 200, 10},
        {"long period, one slow tick", 100, 0, 250, 0, 1000, 8},
    };
    for (const Row& r : rows) {
        TestHost host;
        Ticker t(host);
        t.costMs = r.costMs;
        t.firstSleepMs = r.firstSleepMs;
        t.firstBoxMs = r.firstBoxMs;
        host.Open(t);
        t.SetTimer(1, r.period);
        host.AdvanceMs(r.advanceMs);
        EXPECT_EQ(t.handled, r.ticks) << r.what;
        EXPECT_EQ(int(host.ticks.size()), r.ticks) << r.what;
    }
}

TEST(TimerModel, LogHoldsDialogIdAndStepTimes) {
    TestHost host;
    Ticker a(host, 801), b(host, 802);
    host.Open(a);
    host.Open(b);
    a.SetTimer(1, 30);
    b.SetTimer(3, 20);
    a.costMs = 5;
    host.AdvanceMs(60);
    // a's ticks stay on 30, 60 whatever its handler costs; b's tick due at 60
    // comes after a's (armed first), when a's handler is done at 65
    struct Expected {
        int tpl, id;
        int64_t ms;
    } expected[] = {{802, 3, 20}, {801, 1, 30}, {802, 3, 40}, {801, 1, 60}, {802, 3, 65}};
    ASSERT_EQ(host.ticks.size(), std::size(expected) - 1);
    for (size_t i = 0; i + 1 < std::size(expected); ++i) {
        EXPECT_EQ(host.ticks[i].dialogTemplate, expected[i].tpl) << i;
        EXPECT_EQ(host.ticks[i].id, expected[i].id) << i;
        EXPECT_EQ(host.ticks[i].AtMs(), expected[i].ms) << i;
    }
    EXPECT_EQ(host.ticks[0].dialog, &b);
    // the time was over when a's handler returned: the late tick comes with the next step
    host.AdvanceMs(0);
    ASSERT_EQ(host.ticks.size(), std::size(expected));
    EXPECT_EQ(host.ticks.back().AtMs(), 65);
    EXPECT_EQ(host.ticks.back().dialogTemplate, 802);
}

TEST(TimerModel, ReArmingFromTheHandlerCountsFromTheEndOfTheHandler) {
    // a pattern run: the first step 1 ms after the start, each tick sets the
    // timer again with the time of the step it output
    struct Stepper : Dialog {
        explicit Stepper(TestHost& h) : Dialog(h, Empty(803)), host(h) {}
        TestHost& host;
        unsigned times[3] = {500, 20, 40};
        int step = 0;
        void OnTimer(int id) override {
            host.SleepMs(3);  // the cycle's pause
            if (step < 3)
                SetTimer(id, times[step++]);
            else
                KillTimer(id);
        }
    };
    TestHost host;
    Stepper s(host);
    host.Open(s);
    s.SetTimer(1, 1);
    host.AdvanceMs(2000);
    std::vector<int64_t> at;
    for (const DeliveredTick& t : host.ticks) at.push_back(t.AtMs());
    EXPECT_EQ(at, (std::vector<int64_t>{1, 504, 527, 570}));
    EXPECT_FALSE(host.TimerArmed(s, 1));
}

// A timer re-armed from its tick's due time: the tick's work does not lengthen
// the period; work longer than the period gives the next tick at once, and
// the period after it counts from then, without a burst to catch up.
TEST(TimerModel, ReArmedFromTheDueTimeKeepsItsGridAndStartsAtOnceWhenLate) {
    class Paced : public Dialog {
    public:
        explicit Paced(TestHost& h) : Dialog(h, Empty(801)), host_(h) {}
        std::vector<unsigned> costs;  // per tick
        size_t handled = 0;

    protected:
        void OnTimer(int id) override {
            host_.SleepMs(handled < costs.size() ? costs[handled] : 0);
            ++handled;
            SetTimerFromDue(id, 10);
        }

    private:
        TestHost& host_;
    };
    TestHost host;
    Paced d(host);
    d.costs = {3, 9, 14, 2, 25, 1};
    d.SetTimer(1, 10);
    host.AdvanceMs(100);
    std::vector<int64_t> at;
    for (const auto& t : host.ticks) at.push_back(t.AtMs());
    // 10, 20, 30 on the grid; the 14 ms tick at 30 ends at 44: at once, then
    // 54; 25 ms from 54 end at 79: at once, 89, 99
    EXPECT_EQ(at, (std::vector<int64_t>{10, 20, 30, 44, 54, 79, 89, 99}));
}
