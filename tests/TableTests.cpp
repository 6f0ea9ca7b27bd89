// SPDX-License-Identifier: GPL-3.0-or-later
// The table control on the test host: a user clicks cells and headers,
// edits cells and presses keys; the dialog answers through its message map.
#include <gtest/gtest.h>

#include "platform/testing/TestHost.h"
#include "tests/TableProbe.h"

namespace {
constexpr int kT = TableProbe::kTable;

struct TableTest : ::testing::Test {
    TableTest() {
        host.Open(dlg);
        dlg.TableAddRow(kT, {"10", "b"}, 100);
        dlg.TableAddRow(kT, {"2", "a"}, 101);
        dlg.TableAddRow(kT, {"33", "c"}, 102);
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> out;
        for (int r = 0; r < dlg.TableRowCount(kT); ++r) out.push_back(dlg.TableCell(kT, r, column));
        return out;
    }
    TestHost host;
    TableProbe dlg{host};
};
}  // namespace

TEST_F(TableTest, HeadersComeFromTheTemplate) {
    EXPECT_EQ(dlg.Table(kT).headers, (std::vector<std::string>{"Zeile", "Wert"}));
    EXPECT_EQ(dlg.TableRowCount(kT), 3);
    EXPECT_EQ(dlg.TableCell(kT, 3, 0), "");  // out of range: empty
    // a short row is filled up to the columns
    EXPECT_EQ(dlg.TableAddRow(kT, {"7"}), 3);
    EXPECT_EQ(dlg.TableCell(kT, 3, 1), "");
}

TEST_F(TableTest, ClicksSelectRowsAndTellTheCell) {
    dlg.ClickCell(kT, 1, 1);
    EXPECT_EQ(dlg.TableSelection(kT), (std::vector<int>{1}));
    EXPECT_EQ(dlg.TableCurrentRow(kT), 1);
    EXPECT_EQ(dlg.TableCurrentColumn(kT), 1);
    EXPECT_EQ(dlg.FocusId(), kT);
    dlg.ClickCell(kT, 2, 0, Modifier::Shift);  // from the current row on
    EXPECT_EQ(dlg.TableSelection(kT), (std::vector<int>{1, 2}));
    dlg.ClickCell(kT, 1, 0, Modifier::Control);  // takes one out
    EXPECT_EQ(dlg.TableSelection(kT), (std::vector<int>{2}));
    dlg.SelectRows(kT, {0, 1}, 0, 1);  // the keyboard or a drag
    EXPECT_EQ(dlg.TableSelection(kT), (std::vector<int>{0, 1}));
    dlg.ClickCell(kT, 5, 0);  // no such row: nothing
    dlg.ClickCell(kT, 0, 2);  // no such column: nothing
    EXPECT_EQ(dlg.notices, (std::vector<std::string>{"click 1,1", "click 2,0", "click 1,0", "select 0,1"}));
}

TEST_F(TableTest, HeaderClickSortsByNumberThenBackwards) {
    dlg.ClickCell(kT, 2, 1);  // "33" is current and selected
    dlg.ClickHeader(kT, 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "10", "33"}));  // numbers by value
    EXPECT_EQ(dlg.TableRowData(kT, 0), 101);
    EXPECT_EQ(dlg.TableFindRow(kT, 100), 1);
    EXPECT_EQ(dlg.TableCurrentRow(kT), 2);  // the current row moves with its row
    EXPECT_EQ(dlg.TableSelection(kT), (std::vector<int>{2}));
    dlg.ClickHeader(kT, 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"33", "10", "2"}));
    EXPECT_FALSE(dlg.Table(kT).sortAscending);
    dlg.ClickHeader(kT, 1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"a", "b", "c"}));
    // where the dialog does not allow it, a header click only tells
    dlg.TableSetSortable(kT, false);
    dlg.ClickHeader(kT, 0);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(dlg.notices.back(), "header 0");
}

TEST_F(TableTest, EditsOnlyWhereAllowedAndTheDialogHasTheLastWord) {
    EXPECT_FALSE(dlg.EditCell(kT, 0, 1, "x"));
    EXPECT_EQ(dlg.TableCell(kT, 0, 1), "b");
    dlg.TableSetEditable(kT, 1, true);
    EXPECT_FALSE(dlg.EditCell(kT, 0, 0, "x"));  // only column 1
    EXPECT_TRUE(dlg.EditCell(kT, 0, 1, "neu"));
    EXPECT_EQ(dlg.TableCell(kT, 0, 1), "NEU");
    EXPECT_EQ(dlg.TableCurrentRow(kT), 0);
    EXPECT_EQ(dlg.notices, (std::vector<std::string>{"edit 0,1"}));
    dlg.Enable(kT, false);
    EXPECT_FALSE(dlg.EditCell(kT, 0, 1, "aus"));
    dlg.ClickCell(kT, 1, 1);
    EXPECT_EQ(dlg.notices.size(), 1u);
}

TEST_F(TableTest, KeysGoToTheDialogWhichMayLeaveThem) {
    dlg.ClickCell(kT, 0, 0);
    dlg.ClickCell(kT, 2, 0, Modifier::Control);
    EXPECT_TRUE(dlg.KeyOn(kT, CharKey('C'), Modifier::Control));
    EXPECT_EQ(host.ClipboardText(), "10\tb\n33\tc\n");
    EXPECT_TRUE(dlg.KeyOn(kT, KeyCode::Delete));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"2"}));
    EXPECT_TRUE(dlg.KeyOn(kT, CharKey('V'), Modifier::Control));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "10", "33"}));
    EXPECT_FALSE(dlg.KeyOn(kT, KeyCode::Down));  // left to the control: it moves
}

TEST_F(TableTest, MarksColourCells) {
    const CellMark red{Color{255, 200, 200}, Color{160, 0, 0}, "", {}};
    dlg.TableMarkCell(kT, 1, 1, red);
    EXPECT_EQ(dlg.TableMark(kT, 1, 1), red);
    EXPECT_EQ(dlg.TableMark(kT, 1, 0), CellMark{});
    dlg.ClickHeader(kT, 0);  // the mark moves with its row
    EXPECT_EQ(dlg.TableMark(kT, 0, 1), red);
}

TEST_F(TableTest, RowsAddedToASortedTableGoWhereTheSortPutsThem) {
    dlg.ClickCell(kT, 0, 0);  // "10" is current
    dlg.ClickHeader(kT, 0);
    dlg.ClickHeader(kT, 0);  // 33, 10, 2
    EXPECT_EQ(dlg.TableAddRow(kT, {"20", "d"}, 103), 1);
    EXPECT_EQ(dlg.TableAddRow(kT, {"1", "e"}, 104), 4);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"33", "20", "10", "2", "1"}));
    EXPECT_EQ(dlg.TableCurrentRow(kT), 2);  // still "10"
    EXPECT_EQ(dlg.TableSelection(kT), (std::vector<int>{2}));
    // a batch is sorted in as well
    dlg.TableAddRows(kT, {TableRow{{"15"}, {}, 105}, TableRow{{"40", "f"}, {}, 106}});
    EXPECT_EQ(Column(0), (std::vector<std::string>{"40", "33", "20", "15", "10", "2", "1"}));
    EXPECT_EQ(dlg.TableCurrentRow(kT), 4);
    // removing rows keeps the current one where it is
    dlg.TableRemoveRow(kT, 0);
    EXPECT_EQ(dlg.TableCurrentRow(kT), 3);
    dlg.TableRemoveRow(kT, 3);
    EXPECT_EQ(dlg.TableCurrentRow(kT), -1);
    // emptied, the table stays sorted for the rows to come
    dlg.TableReset(kT);
    dlg.TableAddRow(kT, {"1"});
    dlg.TableAddRow(kT, {"2"});
    EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "1"}));
}

TEST_F(TableTest, KeyNoticeTellsTheCurrentCell) {
    struct Keys : TableProbe {
        using TableProbe::TableProbe;
        std::vector<std::string> seen;
        bool OnNotify(Notify code, int id) override {
            if (code != Notify::KeyDown) return TableProbe::OnNotify(code, id);
            seen.push_back(std::to_string(NoticeRow()) + "," + std::to_string(NoticeColumn()));
            LeaveKey();
            return true;
        }
    };
    TestHost h;
    Keys keys(h);
    h.Open(keys);
    keys.TableAddRow(kT, {"1", "a"});
    EXPECT_FALSE(keys.KeyOn(kT, KeyCode::Down));  // left: not taken
    keys.ClickCell(kT, 0, 1);
    EXPECT_FALSE(keys.KeyOn(kT, KeyCode::F2));
    EXPECT_EQ(keys.seen, (std::vector<std::string>{"-1,-1", "0,1"}));
    // a dialog that binds no key notice takes no key
    Dialog plain(h, TableProbe::Tpl());
    EXPECT_FALSE(plain.KeyOn(kT, CharKey('V'), Modifier::Control));
}

TEST_F(TableTest, TheDialogsOwnChangesTellNoHandler) {
    dlg.TableSetCurrent(kT, 1, 0);
    dlg.TableSelect(kT, {0, 2});
    dlg.TableSort(kT, 1, true);
    dlg.TableSetCell(kT, 0, 1, "z");
    EXPECT_EQ(dlg.TableCurrentRow(kT), 0);  // "2" moved to the top
    EXPECT_EQ(dlg.TableSelection(kT), (std::vector<int>{1, 2}));
    EXPECT_TRUE(dlg.notices.empty());
    // new headers start an empty, unsorted table
    dlg.TableSetColumns(kT, {"A", "B", "C"});
    EXPECT_EQ(dlg.TableColumnCount(kT), 3);
    EXPECT_EQ(dlg.TableRowCount(kT), 0);
    EXPECT_EQ(dlg.Table(kT).sortColumn, -1);
}

TEST(TableDeathTest, WrongNumbersStopLoudly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestHost host;
    TableProbe dlg(host);
    EXPECT_DEATH(dlg.TableAddRow(1234, {"x"}), "unknown control number 1234 in dialog 502");
    EXPECT_DEATH((void)dlg.TableCell(99, 0, 0), "unknown control number 99");
    // user actions on a number the window lacks stay harmless
    dlg.ClickCell(1234, 0, 0);
    dlg.ClickHeader(1234, 0);
    EXPECT_FALSE(dlg.EditCell(1234, 0, 0, "x"));
    EXPECT_TRUE(dlg.notices.empty());
}
