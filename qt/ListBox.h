// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list box: a view over the control's lines in the dialog (no item per
// line; a recording can run to millions of lines), with tab stops.
#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

class Dialog;

class LineModel : public QAbstractListModel {
public:
    LineModel(Dialog& dlg, int id, QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Without the base's checks through rowCount and columnCount: the view's
    // layout asks for every row's index, a million after a protocol load.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Changes made by the dialog.
    void Appended(int row);
    void Reset();
    void Detach();  // the dialog is gone

private:
    Dialog* dlg_;
    int id_;
    int rows_ = 0;  // what the view has been told
};

// Paints a line's tab-separated parts at the tab stops.
class TabStopDelegate : public QStyledItemDelegate {
public:
    TabStopDelegate(int stopWidth, QObject* parent) : QStyledItemDelegate(parent), stop_(stopWidth) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int stop_;
};

// Reports a selection change once per user action, after the action is done.
class LineListView : public QListView {
public:
    explicit LineListView(QWidget* parent);
    // Called with the new selection after each user change.
    std::function<void()> onUserSelection;
    // Mirrors the dialog's selection and caret without reporting them back.
    void MirrorSelection(const std::vector<char>& selected, int caret);
    // The same for one line whose selection or caret changed: stepping through
    // a long list must not rebuild the whole selection each time.
    void MirrorLine(int row, bool selected, int caret);
    void setModel(QAbstractItemModel* model) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    template <class F>
    void UserAction(F&& f);
    void Changed();
    bool mirroring_ = false;
    bool inUserAction_ = false;
    bool changed_ = false;
};
