// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/ListBox.h"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/Dialog.h"
#include "qt/ItemPainting.h"

// ---------------------------------------------------------------- model

LineModel::LineModel(Dialog& dlg, int id, QObject* parent)
    : QAbstractListModel(parent), dlg_(&dlg), id_(id), rows_(dlg.ListCount(id)) {}

int LineModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QModelIndex LineModel::index(int row, int column, const QModelIndex& parent) const {
    return row >= 0 && row < rows_ && column == 0 && !parent.isValid() ? createIndex(row, 0) : QModelIndex();
}

QVariant LineModel::data(const QModelIndex& index, int role) const {
    if (!dlg_ || !index.isValid() || index.row() >= rows_ || index.row() >= dlg_->ListCount(id_)) return {};
    if (role == Qt::DisplayRole) {
        const std::string_view line = dlg_->ListLine(id_, index.row());
        return QString::fromUtf8(line.data(), qsizetype(line.size()));
    }
    return {};
}

void LineModel::Appended(int row) {
    if (!dlg_) return;
    // Lines only ever come at the end; catch up with all that are new.
    int count = dlg_->ListCount(id_);
    if (row < rows_ || count <= rows_) return;
    beginInsertRows(QModelIndex(), rows_, count - 1);
    rows_ = count;
    endInsertRows();
}

void LineModel::Reset() {
    beginResetModel();
    rows_ = dlg_ ? dlg_->ListCount(id_) : 0;
    endResetModel();
}

void LineModel::Detach() {
    beginResetModel();
    dlg_ = nullptr;
    rows_ = 0;
    endResetModel();
}

// ---------------------------------------------------------------- delegate

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = DrawItemWithoutText(opt, painter);
    QRect r = ItemStyle(opt)->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    painter->save();
    painter->setFont(opt.font);
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = ItemColorGroup(opt);
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QFontMetrics fm(opt.font);
    const int stop = stop_ > 0 ? stop_ : 1;
    int x = 0;
    const auto parts = text.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) x = (x / stop + 1) * stop;  // the next stop after the text so far
        if (x >= r.width()) break;
        QRect seg(r.left() + x, r.top(), r.width() - x, r.height());
        painter->drawText(seg, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, parts[i]);
        x += fm.horizontalAdvance(parts[i]);
    }
    painter->restore();
}

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics fm(option.font);
    return QSize(stop_ * 4, fm.height() + 2);
}

// ---------------------------------------------------------------- view

LineListView::LineListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTextElideMode(Qt::ElideNone);
}

void LineListView::setModel(QAbstractItemModel* model) {
    QListView::setModel(model);
    // the selection model is new with every model
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Changed(); });
}

void LineListView::Changed() {
    if (mirroring_) return;
    if (inUserAction_)
        changed_ = true;  // reported once the action is complete
    else if (onUserSelection)
        onUserSelection();
}

template <class F>
void LineListView::UserAction(F&& f) {
    if (inUserAction_) {
        f();
        return;
    }
    inUserAction_ = true;
    changed_ = false;
    f();
    inUserAction_ = false;
    if (changed_ && onUserSelection) onUserSelection();
    changed_ = false;
}

void LineListView::mousePressEvent(QMouseEvent* e) {
    UserAction([&] { QListView::mousePressEvent(e); });
}
void LineListView::mouseMoveEvent(QMouseEvent* e) {
    UserAction([&] { QListView::mouseMoveEvent(e); });
}
void LineListView::mouseReleaseEvent(QMouseEvent* e) {
    UserAction([&] { QListView::mouseReleaseEvent(e); });
}
void LineListView::keyPressEvent(QKeyEvent* e) {
    UserAction([&] { QListView::keyPressEvent(e); });
}

void LineListView::MirrorSelection(const std::vector<char>& selected, int caret) {
    QItemSelectionModel* sm = selectionModel();
    if (!sm || !model()) return;
    mirroring_ = true;
    QItemSelection sel;
    const int n = std::min(int(selected.size()), model()->rowCount());
    for (int i = 0; i < n;) {
        if (!selected[size_t(i)]) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && selected[size_t(j + 1)]) ++j;
        sel.select(model()->index(i, 0), model()->index(j, 0));
        i = j + 1;
    }
    sm->select(sel, QItemSelectionModel::ClearAndSelect);
    const QModelIndex current = caret >= 0 && caret < model()->rowCount() ? model()->index(caret, 0) : QModelIndex();
    if (current != sm->currentIndex()) {
        sm->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        if (current.isValid()) scrollTo(current);
    }
    mirroring_ = false;
}

void LineListView::MirrorLine(int row, bool selected, int caret) {
    QItemSelectionModel* sm = selectionModel();
    if (!sm || !model() || row < 0 || row >= model()->rowCount()) return;
    mirroring_ = true;
    const QModelIndex index = model()->index(row, 0);
    if (sm->isSelected(index) != selected)
        sm->select(index, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    const QModelIndex current = caret >= 0 && caret < model()->rowCount() ? model()->index(caret, 0) : QModelIndex();
    if (current != sm->currentIndex()) {
        sm->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        if (current.isValid()) scrollTo(current);
    }
    mirroring_ = false;
}
