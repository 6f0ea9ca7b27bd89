// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A dialog with one table, as a user of the framework writes it: Ctrl+C
// copies the selected rows, Ctrl+V adds the clipboard's lines as rows,
// Delete removes the selected rows, edits are kept in capitals; every
// notice is noted.
#include <string>
#include <vector>

#include "platform/Dialog.h"

class TableProbe : public Dialog {
public:
    static constexpr int kTable = 70;
    explicit TableProbe(Host& h) : Dialog(h, Tpl()) {}
    static const DialogTemplate& Tpl() {
        static const DialogTemplate t = [] {
            DialogTemplate d;
            d.id = 502;
            d.caption = "Tabelle";
            d.w = 200;
            d.h = 120;
            d.controls = {{kTable, ControlKind::Table, "", 5, 5, 190, 110, Style::Sortable, {"Zeile", "Wert"}, 0}};
            return d;
        }();
        return t;
    }
    std::vector<std::string> notices;

protected:
    bool OnNotify(Notify code, int id) override {
        if (id != kTable) return false;
        const std::string at = std::to_string(NoticeRow()) + "," + std::to_string(NoticeColumn());
        switch (code) {
        case Notify::CellClick: notices.push_back("click " + at); break;
        case Notify::SelChange: notices.push_back("select " + at); break;
        case Notify::HeaderClick: notices.push_back("header " + std::to_string(NoticeColumn())); break;
        case Notify::CellEdited: {
            notices.push_back("edit " + at);
            std::string text = TableCell(id, NoticeRow(), NoticeColumn());
            for (char& c : text)
                if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            TableSetCell(id, NoticeRow(), NoticeColumn(), text);
            break;
        }
        case Notify::KeyDown: OnKey(); break;
        default: return false;
        }
        return true;
    }

private:
    void OnKey() {
        const bool ctrl = NoticeModifiers() == Modifier::Control;
        if (ctrl && NoticeKey() == CharKey('C')) {
            std::string text;
            for (int row : TableSelection(kTable))
                text += TableCell(kTable, row, 0) + "\t" + TableCell(kTable, row, 1) + "\n";
            GetHost().SetClipboardText(text);
        } else if (ctrl && NoticeKey() == CharKey('V')) {
            const std::string text = GetHost().ClipboardText();
            size_t from = 0;
            while (from < text.size()) {
                size_t end = text.find('\n', from);
                if (end == std::string::npos) end = text.size();
                const std::string line = text.substr(from, end - from);
                const size_t tab = line.find('\t');
                TableAddRow(kTable, {line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
                from = end + 1;
            }
        } else if (NoticeModifiers() == Modifier::None && NoticeKey() == KeyCode::Delete) {
            const auto rows = TableSelection(kTable);
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) TableRemoveRow(kTable, *it);
        } else {
            LeaveKey();
            return;
        }
        notices.push_back("key");
    }
};
