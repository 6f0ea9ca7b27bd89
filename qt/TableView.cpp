// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/TableView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <limits>
#include <utility>

#include "platform/Dialog.h"
#include "qt/DrawnView.h"
#include "qt/ItemPainting.h"

namespace {
QColor ToQColor(Color c) { return QColor(c.r, c.g, c.b); }
}  // namespace

CellModel::CellModel(Dialog& dlg, int id, QObject* parent) : QAbstractTableModel(parent), dlg_(&dlg), id_(id) {
    rows_ = dlg.TableRowCount(id);
    columns_ = dlg.TableColumnCount(id);
}

int CellModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int CellModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant CellModel::data(const QModelIndex& index, int role) const {
    if (!dlg_ || !index.isValid()) return {};
    const int row = index.row(), column = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromStdString(dlg_->TableCell(id_, row, column));
    const CellMark mark = dlg_->TableMark(id_, row, column);
    const bool whole = mark.chars.empty();
    switch (role) {
    case Qt::BackgroundRole:
        if (whole && mark.background) return ToQColor(*mark.background);
        return {};
    case Qt::ForegroundRole:
        if (whole && mark.text) return ToQColor(*mark.text);
        return {};
    case MarkBackgroundRole:
        if (!whole && mark.background) return ToQColor(*mark.background);
        return {};
    case MarkTextRole:
        if (!whole && mark.text) return ToQColor(*mark.text);
        return {};
    case MarkedCharsRole: {
        if (whole) return {};
        QVariantList chars;
        for (int k : mark.chars) chars << k;
        return chars;
    }
    case Qt::ToolTipRole: return mark.note.empty() ? QVariant() : QVariant(QString::fromStdString(mark.note));
    default: return {};
    }
}

QVariant CellModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!dlg_ || orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const TableState& t = dlg_->Table(id_);
    return section >= 0 && section < int(t.headers.size()) ? QString::fromStdString(t.headers[size_t(section)])
                                                           : QVariant();
}

Qt::ItemFlags CellModel::flags(const QModelIndex& index) const {
    if (!dlg_ || !index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (dlg_->TableIsEditable(id_, index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool CellModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!dlg_ || role != Qt::EditRole || !index.isValid()) return false;
    // The dialog takes the text (and may change it at once); what it keeps is shown.
    return dlg_->EditCell(id_, index.row(), index.column(), value.toString().toStdString());
}

void CellModel::Reset() {
    beginResetModel();
    rows_ = dlg_ ? dlg_->TableRowCount(id_) : 0;
    columns_ = dlg_ ? dlg_->TableColumnCount(id_) : 0;
    endResetModel();
}

void CellModel::Inserted(int row) {
    const int count = dlg_ ? dlg_->TableRowCount(id_) : 0;
    if (row < 0 || row > rows_ || count != rows_ + 1) {
        Reset();
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    rows_ = count;
    endInsertRows();
}

void CellModel::Removed(int row) {
    const int count = dlg_ ? dlg_->TableRowCount(id_) : 0;
    if (row < 0 || row >= rows_ || count != rows_ - 1) {
        Reset();
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    rows_ = count;
    endRemoveRows();
}

void CellModel::RowChanged(int row) {
    if (row < 0 || row >= rows_ || columns_ == 0) return;
    emit dataChanged(index(row, 0), index(row, columns_ - 1));
}

void CellModel::Detach() {
    beginResetModel();
    dlg_ = nullptr;
    rows_ = columns_ = 0;
    endResetModel();
}

// ---------------------------------------------------------------- marks

namespace {
// Enough for the texts of several screens of cells; more are laid out anew.
constexpr qsizetype kShapedTexts = 2048;
}  // namespace

std::shared_ptr<const MarkedCharsDelegate::Shaped> MarkedCharsDelegate::Shape(const QString& text,
                                                                              const QFont& font) const {
    if (!(font == shapedFont_) || shaped_.size() >= kShapedTexts) {
        shaped_.clear();
        shapedFont_ = font;
    }
    if (auto it = shaped_.constFind(text); it != shaped_.constEnd()) return *it;
    auto shaped = std::make_shared<Shaped>();
    // one line, as a marked cell shows it
    QString shown = text;
    shown.replace(u'\n', u' ').replace(QChar::LineSeparator, u' ');
    shaped->layout.setText(shown);
    shaped->layout.setFont(font);
    shaped->layout.setCacheEnabled(true);  // keeps the shaped glyphs for every draw
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    shaped->layout.setTextOption(option);
    shaped->layout.beginLayout();
    QTextLine line = shaped->layout.createLine();
    if (line.isValid()) line.setLineWidth(std::numeric_limits<int>::max() / 256);
    shaped->layout.endLayout();
    shaped->height = shaped->layout.boundingRect().size().toSize().height();
    shaped_.insert(text, shaped);
    return shaped;
}

// Draws a text where the style puts an item's text in r, to the pixel: at its
// left, placed upright as the style aligns the height of its line.
void MarkedCharsDelegate::Draw(QPainter& painter, const QRect& r, const Shaped& text, Qt::Alignment alignment) {
    const QRect line = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment & Qt::AlignVertical_Mask,
                                           QSize(r.width(), text.height), r);
    text.layout.draw(&painter, QPointF(r.x(), line.top()));
}

qreal MarkedCharsDelegate::Shaped::Width() const {
    return layout.lineCount() ? layout.lineAt(0).naturalTextWidth() : 0;
}

qreal MarkedCharsDelegate::Shaped::X(qsizetype position) const {
    return layout.lineCount() ? layout.lineAt(0).cursorToX(int(position)) : 0;
}

void MarkedCharsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariantList marked = index.data(CellModel::MarkedCharsRole).toList();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* w = opt.widget;
    QStyle* style = ItemStyle(opt);
    // where the style puts the text; asked without it, which costs a layout
    QStyleOptionViewItem place = opt;
    place.text.clear();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &place, w).adjusted(margin, 0, -margin, 0);
    // A plain text that does not fit on its line is left to the style, which
    // shortens it with an ellipsis. The others are drawn here from texts laid
    // out once, in runs of marked and of plain characters: the style lays out
    // each text anew, for a check's cells many times a second.
    const bool oneLine = !opt.text.contains(u'\n') && !opt.text.contains(QChar::LineSeparator);
    const std::shared_ptr<const Shaped> whole = Shape(opt.text, opt.font);
    const bool leftAligned = opt.displayAlignment & Qt::AlignLeft;
    if (marked.isEmpty() && (opt.direction == Qt::RightToLeft || !leftAligned || !oneLine ||
                             whole->Width() > r.width() || whole->height > r.height())) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        return;
    }
    const QString text = DrawItemWithoutText(opt, painter);

    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = ItemColorGroup(opt);
    const QVariant ownText = index.data(Qt::ForegroundRole);
    const QColor plain = selected            ? opt.palette.color(group, QPalette::HighlightedText)
                         : ownText.isValid() ? ownText.value<QColor>()
                                             : opt.palette.color(group, QPalette::Text);
    const QVariant markBack = index.data(CellModel::MarkBackgroundRole);
    const QVariant markText = index.data(CellModel::MarkTextRole);
    QList<int> positions;
    for (const QVariant& v : marked) positions << v.toInt();

    painter->save();
    painter->setFont(opt.font);
    painter->setClipRect(opt.rect);
    if (positions.isEmpty()) {
        painter->setPen(plain);
        Draw(*painter, r, *whole, opt.displayAlignment);
    } else {
        // The whole text is drawn once per run, clipped to the run: the
        // characters stand where they stand in the unmarked text.
        int character = 0;
        int x0 = r.left();
        for (qsizetype i = 0; i < text.size();) {
            const bool mark = positions.contains(character);
            qsizetype end = i;
            while (end < text.size() && positions.contains(character) == mark) {
                end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
                ++character;
            }
            const int x1 = r.left() + qRound(whole->X(end));
            const QRect run(x0, r.top(), x1 - x0, r.height());
            // the first and the last run reach to the cell's edges
            QRect clip = run;
            if (i == 0) clip.setLeft(opt.rect.left());
            if (end == text.size()) clip.setRight(opt.rect.right());
            painter->setClipRect(clip.intersected(opt.rect));
            if (mark && markBack.isValid()) painter->fillRect(run.adjusted(0, 1, 0, -1), markBack.value<QColor>());
            painter->setPen(mark && markText.isValid() ? markText.value<QColor>() : plain);
            Draw(*painter, r, *whole, opt.displayAlignment);
            i = end;
            x0 = x1;
        }
    }
    painter->restore();
}

// ---------------------------------------------------------------- view

namespace {
// Rows appended that land in view in one paint.
constexpr int kRowsPerPaint = 4;
}  // namespace

CellTableView::CellTableView(Dialog& dlg, int id, QWidget* parent)
    : QTableView(parent), dlg_(&dlg), id_(id), model_(new CellModel(dlg, id, this)) {
    setModel(model_);
    setItemDelegate(new MarkedCharsDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(false);  // Tab walks the dialog's controls
    setWordWrap(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (dlg_) dlg_->ClickHeader(id_, section);
    });
    Reset();
}

void CellTableView::Reset() {
    since_ = Since::Other;
    model_->Reset();
    if (!dlg_) return;
    const TableState& t = dlg_->Table(id_);
    QStringList headers;
    for (const std::string& h : t.headers) headers << QString::fromStdString(h);
    horizontalHeader()->setSortIndicatorShown(t.sortable && t.sortColumn >= 0);
    if (t.sortColumn >= 0)
        horizontalHeader()->setSortIndicator(t.sortColumn, t.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (headers != headers_) {
        // New columns: as wide as their header and texts at this font.
        headers_ = headers;
        resizeColumnsToContents();
    } else {
        // The same columns with other rows: widen where needed, never
        // narrow what the user has set.
        for (int c = 0; c < model_->columnCount(); ++c)
            setColumnWidth(c, std::max(columnWidth(c), sizeHintForColumn(c)));
    }
    MirrorSelection();
}

void CellTableView::WidenFor(int row) {
    for (int c = 0; c < model_->columnCount() - 1; ++c) {
        const int need = sizeHintForIndex(model_->index(row, c)).width() + (showGrid() ? 1 : 0);
        if (need > columnWidth(c)) setColumnWidth(c, need);
    }
}

void CellTableView::Inserted(int row) {
    mirroring_ = true;
    model_->Inserted(row);
    mirroring_ = false;
    if (row < 0 || row >= model_->rowCount()) {
        since_ = Since::Other;
        return;
    }
    // A row added at the end (a check's rows as they come) would otherwise
    // repaint every visible cell at the next layout.
    if (row == model_->rowCount() - 1 && since_ != Since::Other) {
        const int top = rowViewportPosition(row);
        appendedTop_ = since_ == Since::RowsAppended ? std::min(appendedTop_, top) : top;
        since_ = Since::RowsAppended;
    } else {
        since_ = Since::Other;
    }
    WidenFor(row);
}

void CellTableView::doItemsLayout() {
    const Since since = std::exchange(since_, Since::Nothing);
    if (since != Since::RowsAppended) {
        unpaintedTop_ = -1;  // all is painted anew
        QTableView::doItemsLayout();
        return;
    }
    updateGeometries();  // the scroll bar's range
    unpaintedTop_ = WithAppended();
    if (!bunchDue_) PaintNextBunch();
}

int CellTableView::WithAppended() const {
    return unpaintedTop_ >= 0 ? std::min(unpaintedTop_, appendedTop_) : appendedTop_;
}

void CellTableView::PaintNextBunch() {
    const int top = unpaintedTop_;
    if (top < 0 || top >= viewport()->height()) {
        unpaintedTop_ = -1;
        return;
    }
    const int bunch = kRowsPerPaint * std::max(1, verticalHeader()->defaultSectionSize());
    viewport()->update(0, top, viewport()->width(), std::min(viewport()->height() - top, bunch));
    bunchDue_ = true;
    // rows below the bunch wait for a later paint; there are none past the last
    const int below = top + bunch;
    const int lastRow = model_->rowCount() - 1;
    const bool more =
        below < viewport()->height() && lastRow >= 0 && rowViewportPosition(lastRow) + rowHeight(lastRow) > below;
    unpaintedTop_ = more ? below : -1;
}

void CellTableView::paintEvent(QPaintEvent* e) {
    // Rows not yet due are left to later paints, also when the view is
    // painted whole (the list cleared at a check's start asked for that
    // before the rows came) or before the rows' layout.
    const int due = since_ == Since::RowsAppended ? WithAppended() : unpaintedTop_;
    if (due >= 0 && e->region().boundingRect().bottom() >= due) {
        QPaintEvent above(e->region() & QRect(0, 0, viewport()->width(), due));
        if (!above.region().isEmpty()) QTableView::paintEvent(&above);
    } else {
        QTableView::paintEvent(e);
    }
    bunchDue_ = false;
    // the next bunch in the window's next paint, asked for after this one
    if (unpaintedTop_ >= 0)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!bunchDue_) PaintNextBunch();
            },
            Qt::QueuedConnection);
}

void CellTableView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // rows not yet painted would be moved as they are: paint all at once
    if (unpaintedTop_ >= 0) {
        unpaintedTop_ = -1;
        viewport()->update();
    }
}

void CellTableView::Removed(int row) {
    since_ = Since::Other;
    mirroring_ = true;
    model_->Removed(row);
    mirroring_ = false;
    MirrorSelection();
}

void CellTableView::RowChanged(int row) {
    since_ = Since::Other;
    model_->RowChanged(row);
    if (row >= 0 && row < model_->rowCount()) WidenFor(row);
}

void CellTableView::Detach() {
    dlg_ = nullptr;
    model_->Detach();
}

void CellTableView::MirrorSelection() {
    if (!dlg_ || !selectionModel()) return;
    const TableState& t = dlg_->Table(id_);
    mirroring_ = true;
    QItemSelection sel;
    const int columns = model_->columnCount();
    const int rows = std::min(int(t.rows.size()), model_->rowCount());
    for (int k = 0; k < rows && columns > 0;) {
        if (!t.rows[size_t(k)].selected) {
            ++k;
            continue;
        }
        int last = k;
        while (last + 1 < rows && t.rows[size_t(last + 1)].selected) ++last;
        sel.select(model_->index(k, 0), model_->index(last, columns - 1));
        k = last + 1;
    }
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    const QModelIndex current = t.currentRow >= 0 && t.currentRow < rows
                                    ? model_->index(t.currentRow, std::max(t.currentColumn, 0))
                                    : QModelIndex();
    if (current != selectionModel()->currentIndex()) {
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        if (current.isValid()) scrollTo(current);
    }
    mirroring_ = false;
}

void CellTableView::ReportSelection() {
    if (!dlg_ || !selectionModel()) return;
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    const QModelIndex cur = selectionModel()->currentIndex();
    dlg_->SelectRows(id_, rows, cur.isValid() ? cur.row() : -1, cur.isValid() ? cur.column() : -1);
    // The dialog may have refused or changed it.
    if (dlg_) MirrorSelection();
}

// Only a key moves the selection the user's way (a click goes to the dialog
// first); what the view does on its own (focus, new rows) is not reported.
void CellTableView::SelectionMoved() {
    if (!mirroring_ && inKey_) moved_ = true;  // reported once the key is done
}

void CellTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    SelectionMoved();
}

void CellTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    SelectionMoved();
}

void CellTableView::mousePressEvent(QMouseEvent* e) {
    const QModelIndex at = indexAt(e->position().toPoint());
    if (!dlg_ || !at.isValid() || e->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(e);
        return;
    }
    // The dialog selects; the view only shows what it chose.
    setFocus(Qt::MouseFocusReason);
    dlg_->ClickCell(id_, at.row(), at.column(), ToModifiers(e->modifiers()));
    if (dlg_) MirrorSelection();
    e->accept();
}

// The press went to the dialog: no drag selection behind its back.
void CellTableView::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton)
        e->accept();
    else
        QTableView::mouseMoveEvent(e);
}

void CellTableView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        e->accept();
    else
        QTableView::mouseReleaseEvent(e);
}

void CellTableView::mouseDoubleClickEvent(QMouseEvent* e) {
    const QModelIndex at = indexAt(e->position().toPoint());
    if (dlg_ && at.isValid() && (model_->flags(at) & Qt::ItemIsEditable)) {
        edit(at);
        e->accept();
        return;
    }
    e->accept();
}

void CellTableView::keyPressEvent(QKeyEvent* e) {
    if (dlg_ && state() != QAbstractItemView::EditingState) {
        const auto key = ToKeyCode(e->key());
        if (key && dlg_->KeyOn(id_, *key, ToModifiers(e->modifiers() & ~Qt::KeypadModifier))) {
            e->accept();
            return;
        }
    }
    if (inKey_) {
        QTableView::keyPressEvent(e);
        return;
    }
    inKey_ = true;
    moved_ = false;
    QTableView::keyPressEvent(e);
    inKey_ = false;
    if (moved_ && !mirroring_) ReportSelection();
    moved_ = false;
}
