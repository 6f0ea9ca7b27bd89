// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog framework on the test host: controls, exchange, timers, modal runs.
#include <gtest/gtest.h>

#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "platform/testing/RecordingPainter.h"
#include "platform/testing/TestHost.h"

namespace {
DialogTemplate SampleTemplate() {
    DialogTemplate t;
    t.id = 500;
    t.caption = "Probe";
    t.w = 200;
    t.h = 100;
    using K = ControlKind;
    t.controls = {
        {10, K::Edit, "", 0, 0, 10, 10, Style::DigitsOnly, {}, 0},
        {11, K::Edit, "", 0, 0, 10, 10, Style::None, {}, 0},
        {20, K::RadioButton, "a", 0, 0, 10, 10, Style::Group, {}, 0},
        {21, K::RadioButton, "b", 0, 0, 10, 10, Style::None, {}, 0},
        {22, K::RadioButton, "c", 0, 0, 10, 10, Style::None, {}, 0},
        {30, K::CheckBox, "x", 0, 0, 10, 10, Style::Group, {}, 0},
        {31, K::PushButton, "disabled", 0, 0, 10, 10, Style::Disabled, {}, 0},
        {40, K::ComboList, "", 0, 0, 10, 10, Style::None, {"eins", "zwei"}, 0},
        {50, K::ListBox, "", 0, 0, 10, 10, Style::None, {}, 0},
        {IDOK, K::PushButton, "OK", 0, 0, 10, 10, Style::None, {}, 0},
    };
    return t;
}

class Probe : public Dialog {
public:
    explicit Probe(Host& h) : Dialog(h, Tpl()) {}
    static const DialogTemplate& Tpl() {
        static DialogTemplate t = SampleTemplate();
        return t;
    }
    int32_t number = 5;
    std::string text = "abc";
    int radio = 1;
    int check = 0;
    int clicks = 0, selChanges = 0, ticks = 0;
    std::vector<int> noticeLines;
    std::function<void(int)> onTick;

protected:
    void DoDataExchange(DataExchange& dx) override {
        dx.Int(10, number, 1, 100);
        dx.Text(11, text, 5);
        dx.Radio(20, radio);
        dx.Check(30, check);
    }
    bool OnNotify(Notify code, int id) override {
        if (code == Notify::Clicked && (id == 30 || id == 31 || id == 21)) return ++clicks, true;
        if (code == Notify::SelChange && id == 50) noticeLines.push_back(NoticeLine());
        if (code == Notify::SelChange && (id == 40 || id == 50)) return ++selChanges, true;
        return false;
    }
    void OnTimer(int id) override {
        ++ticks;
        if (onTick) onTick(id);
    }
};
}  // namespace

TEST(Framework, ExchangeShowsAndReadsInOrderAndStopsAtFirstFailure) {
    TestHost host;
    Probe p(host);
    host.Open(p);
    EXPECT_EQ(p.GetText(10), "5");
    EXPECT_EQ(p.GetText(11), "abc");
    EXPECT_EQ(p.GetCheck(21), 1);

    p.TypeText(10, "7x");  // digits-only edit drops the letter
    EXPECT_EQ(p.GetText(10), "7");
    p.TypeText(11, "toolong");  // the limit set when shown stops typing
    EXPECT_EQ(p.GetText(11), "toolo");
    p.SetText(11, "toolong");
    p.Click(20);
    EXPECT_FALSE(p.UpdateData(true));
    EXPECT_EQ(p.number, 7);  // read before the failing field
    EXPECT_EQ(p.radio, 1);   // after it: unchanged
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Bitte nicht mehr als 5 Zeichen eingeben.");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Warning);
    EXPECT_EQ(p.FocusId(), 11);

    struct Case {
        std::string text;
        std::string message;
    } cases[] = {{"0", "Bitte eine ganze Zahl zwischen 1 und 100 eingeben."},
                 {"101", "Bitte eine ganze Zahl zwischen 1 und 100 eingeben."},
                 {"", "Bitte eine ganze Zahl eingeben."}};
    for (const auto& c : cases) {
        p.TypeText(10, c.text);
        EXPECT_FALSE(p.UpdateData(true)) << c.text;
        EXPECT_EQ(host.boxes.back().text, c.message);
        EXPECT_EQ(p.FocusId(), 10);
    }
}

// A signed and an unsigned edit that take any text, so that signs and letters reach the exchange.
class Numbers : public Dialog {
public:
    explicit Numbers(Host& h) : Dialog(h, Tpl()) {}
    static const DialogTemplate& Tpl() {
        static DialogTemplate t = [] {
            DialogTemplate d;
            d.id = 501;
            d.caption = "Zahlen";
            d.controls = {
                {60, ControlKind::Edit, "", 0, 0, 10, 10, Style::None, {}, 0},
                {61, ControlKind::Edit, "", 0, 0, 10, 10, Style::None, {}, 0},
            };
            return d;
        }();
        return t;
    }
    int32_t whole = 5;
    uint32_t count = 5000;

protected:
    void DoDataExchange(DataExchange& dx) override {
        dx.Int(60, whole, 1, 100);
        dx.UInt(61, count, 1000, UINT32_MAX);
    }
};

TEST(Framework, WholeNumberOfTheTypeIsStoredEvenOutsideTheRange) {
    const std::string notANumber = "Bitte eine ganze Zahl eingeben.";
    const std::string signedRange = "Bitte eine ganze Zahl zwischen 1 und 100 eingeben.";
    const std::string unsignedRange = "Bitte eine ganze Zahl zwischen 1000 und 4294967295 eingeben.";
    struct Case {
        int id;
        std::string text;
        std::string message;
        long long stored;  // the member afterwards
    } cases[] = {
        {60, "101", signedRange, 101},
        {60, "-7", signedRange, -7},
        {60, "2147483648", signedRange, 5},  // no 32-bit number: the old value stays
        {60, "", notANumber, 5},
        {60, "12a", notANumber, 5},
        {61, "999", unsignedRange, 999},
        {61, "0", unsignedRange, 0},
        {61, "4294967296", unsignedRange, 5000},
        {61, "-1", unsignedRange, 5000},
        {61, "", notANumber, 5000},
        {61, "x", notANumber, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.text + "\"");
        TestHost host;
        Numbers n(host);
        host.Open(n);
        n.TypeText(60, c.id == 60 ? c.text : "50");
        n.TypeText(61, c.id == 61 ? c.text : "2000");
        EXPECT_FALSE(n.UpdateData(true));
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, c.message);
        EXPECT_EQ(n.FocusId(), c.id);
        EXPECT_EQ(c.id == 60 ? (long long)n.whole : (long long)n.count, c.stored);
    }
}

TEST(Framework, TextLimitCountsCharactersAndNeverSplitsOne) {
    struct Case {
        const char* typed;
        const char* kept;  // limit 5
    } cases[] = {
        {"äöüßéx", "äöüßé"},
        {"a😀bcdef", "a😀bcd"},
        {"abcd😀", "abcd😀"},
        {"abcde😀", "abcde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TestHost host;
        Probe p(host);
        host.Open(p);
        p.TypeText(11, c.typed);
        EXPECT_EQ(p.GetText(11), c.kept);
        EXPECT_TRUE(p.UpdateData(true));
        EXPECT_EQ(p.text, c.kept);
        EXPECT_TRUE(host.boxes.empty());
    }
    // Reading counts the same way: six characters are one too many.
    TestHost host;
    Probe p(host);
    host.Open(p);
    p.SetText(11, "äöüßéx");
    EXPECT_FALSE(p.UpdateData(true));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Bitte nicht mehr als 5 Zeichen eingeben.");
    EXPECT_EQ(p.text, "abc");
}

TEST(Framework, ClicksChangeControlsLikeTheWindowThenDispatch) {
    TestHost host;
    Probe p(host);
    host.Open(p);
    p.Click(30);
    EXPECT_EQ(p.GetCheck(30), 1);
    p.Click(22);
    EXPECT_EQ(p.GetCheck(20) + p.GetCheck(21), 0);
    EXPECT_EQ(p.GetCheck(22), 1);
    p.Click(31);  // disabled: the user cannot click it
    EXPECT_EQ(p.clicks, 1);
    p.SelectItem(40, 1);
    EXPECT_EQ(p.ComboSelection(40), 1);
    EXPECT_EQ(p.GetText(40), "zwei");
    EXPECT_EQ(p.selChanges, 1);
}

TEST(Framework, ListBoxHoldsLinesWithExtendedSelection) {
    TestHost host;
    Probe p(host);
    host.Open(p);
    for (int i = 0; i < 1000; ++i) p.ListAdd(50, "line " + std::to_string(i));
    p.SetListSelection(50, {3, 4, 900}, 900);
    EXPECT_EQ(p.ListSelection(50), (std::vector<int>{3, 4, 900}));
    EXPECT_EQ(p.ListCaret(50), 900);
    EXPECT_EQ(p.selChanges, 1);
    p.ListReset(50);
    EXPECT_EQ(p.ListCount(50), 0);
    EXPECT_TRUE(p.ListSelection(50).empty());
}

namespace {
// Records what a view is told about the list.
struct ListViewLog : DialogView {
    std::vector<std::pair<Change, int>> changes;
    void ControlChanged(int id, Change what, int index) override {
        if (id == 50) changes.push_back({what, index});
    }
    void WindowChanged(Change) override {}
};
}  // namespace

TEST(Framework, LineStoreKeepsLinesOfEqualAndOfDifferentLengths) {
    const std::vector<std::vector<std::string>> cases = {{"abc", "def", "ghi"},
                                                         {"abc", "de", "", "fghij"},
                                                         {"", "", "x"},
                                                         {"lang", "lang", "kurz", "k"}};
    for (const auto& lines : cases) {
        for (size_t split = 0; split <= lines.size(); ++split) {
            // the first lines one by one, the rest as a batch
            LineStore store, batch;
            for (size_t i = 0; i < split; ++i) store.push_back(lines[i]);
            for (size_t i = split; i < lines.size(); ++i) batch.push_back(lines[i]);
            store.append(batch);
            ASSERT_EQ(store.size(), lines.size());
            for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(store[i], lines[i]) << i << " split " << split;
        }
    }
    LineStore store;
    store.push_back("eins");
    store.clear();
    store.push_back("zweite");
    store.push_back("ab");
    EXPECT_EQ(store[0], "zweite");
    EXPECT_EQ(store[1], "ab");
}

TEST(Framework, ListBatchAppendCaretWithoutNoticeAndNoticesCarryTheLine) {
    TestHost host;
    Probe p(host);
    host.Open(p);
    ListViewLog view;
    p.SetView(&view);
    p.ListAdd(50, "eins");
    LineStore batch;
    for (int i = 0; i < 500; ++i) batch.push_back("zeile " + std::to_string(i));
    p.ListAddLines(50, std::move(batch));
    EXPECT_EQ(p.ListCount(50), 501);
    EXPECT_EQ(p.ListLine(50, 0), "eins");
    EXPECT_EQ(p.ListLine(50, 500), "zeile 499");
    // one notice per append, the batch's naming its first line
    EXPECT_EQ(view.changes, (std::vector<std::pair<Change, int>>{{Change::ListAppend, 0}, {Change::ListAppend, 1}}));

    view.changes.clear();
    p.ListSelect(50, 7, true);
    p.ListSetCaret(50, 7);
    EXPECT_EQ(p.ListCaret(50), 7);
    EXPECT_EQ(p.ListSelection(50), (std::vector<int>{7}));
    EXPECT_EQ(p.selChanges, 0);  // the program's own changes dispatch nothing
    EXPECT_EQ(view.changes,
              (std::vector<std::pair<Change, int>>{{Change::ListSelection, 7}, {Change::ListSelection, 7}}));

    p.SetListSelection(50, {3, 4}, 4);  // as the user does
    p.SetListSelection(50, {}, -1);
    EXPECT_EQ(p.selChanges, 2);
    EXPECT_EQ(p.noticeLines, (std::vector<int>{4, -1}));
    EXPECT_EQ(p.NoticeLine(), -1);  // only while a notice is handled
    p.SetView(nullptr);
}

TEST(Framework, TimerTickWhileItsPreviousTickWaitsInABoxIsDropped) {
    TestHost host;
    Probe p(host);
    host.Open(p);
    int depth = 0, maxDepth = 0;
    p.onTick = [&](int id) {
        if (id != 1) return;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // the box stays open for 50 ms: timer 1 (10 ms) and 2 (20 ms) go on
        host.Answer({IDOK, 50, nullptr});
        p.MessageBox("offen", "Test", MsgIcon::Error);
        --depth;
    };
    p.SetTimer(1, 10);
    p.SetTimer(2, 20);
    host.AdvanceMs(10);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_GE(p.ticks, 3);  // timer 2 ticked while the box of timer 1 was open
    p.KillTimer(1);
    p.KillTimer(2);
    EXPECT_FALSE(host.TimerArmed(p, 1));
}

TEST(Framework, NestedModalRunsFollowTheirScripts) {
    TestHost host;
    Probe outer(host);
    host.ScriptModal(500, [&](Dialog& d) {
        Probe inner(host);
        host.ScriptModal(500, [](Dialog& in) { in.Click(IDOK); });
        EXPECT_EQ(inner.DoModal(&d), IDOK);
        d.Close();
    });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_EQ(host.modalRuns, (std::vector<int>{500, 500}));
}

TEST(Framework, ModelessDialogShowsOnceKeepsTicksAndLivesUntilItGoes) {
    TestHost host;
    Probe owner(host);
    host.Open(owner);
    {
        Probe window(host);
        window.Create(&owner);
        window.Create(&owner);  // again: only to the front
        EXPECT_TRUE(window.IsModeless());
        EXPECT_EQ(host.modelessShows, (std::vector<int>{500, 500}));
        EXPECT_EQ(host.modelessOpen, std::vector<Dialog*>{&window});
        EXPECT_TRUE(host.modalRuns.empty());
        // the owner stays usable, and both get their ticks
        owner.Click(30);
        EXPECT_EQ(owner.clicks, 1);
        window.SetTimer(1, 10);
        owner.SetTimer(1, 10);
        host.AdvanceMs(10);
        EXPECT_EQ(window.ticks, 1);
        EXPECT_EQ(owner.ticks, 1);
        window.Close();  // hidden, not gone
        EXPECT_TRUE(window.IsEnded());
        EXPECT_EQ(host.modelessOpen.size(), 1u);
    }
    EXPECT_TRUE(host.modelessOpen.empty());
    host.AdvanceMs(10);  // no tick reaches the window that went
    EXPECT_EQ(owner.ticks, 2);
}

namespace {
// A drawn control that notes what reaches it.
struct NotingDrawn : DrawnControl {
    std::vector<std::string> seen;
    void Paint(Painter& p, const Rect& area) override { p.Fill(area, p.RoleColor(ColorRole::Base)); }
    void Resized(int w, int h, const TextMetrics&) override {
        seen.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
    void Mouse(const MouseEvent& e) override {
        seen.push_back("mouse " + std::to_string(e.x) + "," + std::to_string(e.y));
    }
    void Wheel(int steps, int, int, unsigned) override { seen.push_back("wheel " + std::to_string(steps)); }
    bool Key(KeyCode k, unsigned) override {
        seen.push_back("key");
        return k == KeyCode::Plus;
    }
};

class DrawnProbe : public Dialog {
public:
    explicit DrawnProbe(Host& h) : Dialog(h, Tpl()) {}
    static const DialogTemplate& Tpl() {
        static const DialogTemplate t = [] {
            DialogTemplate d;
            d.id = 501;
            d.controls = {{60, ControlKind::Drawn, "", 0, 0, 100, 50, Style::None, {}, 0},
                          {61, ControlKind::Edit, "", 0, 0, 10, 10, Style::None, {}, 0}};
            return d;
        }();
        return t;
    }
};
}  // namespace

TEST(FrameworkTest, DrawnControlTakesInputWhileUsable) {
    TestHost host;
    DrawnProbe dlg(host);
    NotingDrawn drawn;
    dlg.SetDrawn(60, &drawn);
    host.Open(dlg);
    dlg.SetFocus(61);
    RecordingPainter p = RenderDrawn(dlg, 60, 120, 80);
    ASSERT_EQ(p.ops.size(), 1u);
    EXPECT_EQ(p.ops[0].r, (Rect{0, 0, 120, 80}));
    dlg.MouseOn(60, {MouseAction::Press, MouseButton::Left, 5, 6});
    EXPECT_EQ(dlg.FocusId(), 60);  // a press takes the focus
    dlg.WheelOn(60, -2, 5, 6);
    EXPECT_TRUE(dlg.KeyOn(60, KeyCode::Plus));
    EXPECT_FALSE(dlg.KeyOn(60, KeyCode::Minus));
    EXPECT_FALSE(dlg.KeyOn(61, KeyCode::Plus));  // not a drawn control
    dlg.Enable(60, false);
    dlg.MouseOn(60, {MouseAction::Press, MouseButton::Left, 1, 1});
    EXPECT_FALSE(dlg.KeyOn(60, KeyCode::Plus));
    EXPECT_EQ(drawn.seen, (std::vector<std::string>{"size 120x80", "mouse 5,6", "wheel -2", "key", "key"}));
    EXPECT_DEATH(dlg.SetDrawn(61, &drawn), "not drawn");
}
