// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table control: a model over the table's state in the dialog and a
// view with a real header, so headers and cells line up at any font and
// scale. Clicks, edits, header clicks, keys and keyboard selection go to
// the dialog; the view shows what the dialog made of them.
#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <memory>

class Dialog;

class CellModel : public QAbstractTableModel {
public:
    // A mark on some characters only: their positions (QVariantList of int)
    // and the mark's colours; the cell's own look stays for the rest.
    static constexpr int MarkedCharsRole = Qt::UserRole + 1;
    static constexpr int MarkBackgroundRole = Qt::UserRole + 2;
    static constexpr int MarkTextRole = Qt::UserRole + 3;

    CellModel(Dialog& dlg, int id, QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Changes made by the dialog.
    void Reset();
    void Inserted(int row);
    void Removed(int row);
    void RowChanged(int row);
    void Detach();

private:
    Dialog* dlg_;
    int id_;
    int rows_ = 0;  // what the view has been told
    int columns_ = 0;
};

// Paints the marked characters of a cell in the mark's colours.
class MarkedCharsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // A text laid out once, as the style lays out an item's text: a check
    // repaints the same few texts many times a second, and laying them out
    // again took most of a cell's time.
    struct Shaped {
        QTextLayout layout;
        int height = 0;  // of its line, as the style places it
        qreal Width() const;
        qreal X(qsizetype position) const;  // of the character at position
    };
    std::shared_ptr<const Shaped> Shape(const QString& text, const QFont& font) const;
    static void Draw(QPainter& painter, const QRect& r, const Shaped& text, Qt::Alignment alignment);

    mutable QFont shapedFont_;
    mutable QHash<QString, std::shared_ptr<const Shaped>> shaped_;
};

class CellTableView : public QTableView {
public:
    CellTableView(Dialog& dlg, int id, QWidget* parent);
    CellModel* Cells() const { return model_; }

    // Changes made by the dialog.
    void Reset();
    void Inserted(int row);
    void Removed(int row);
    void RowChanged(int row);
    // Mirrors the dialog's selection, current cell and sort mark.
    void MirrorSelection();
    void Detach();
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void SelectionMoved();
    void ReportSelection();
    void WidenFor(int row);
    void PaintNextBunch();
    // where the rows still to paint begin, the rows appended since the last layout included
    int WithAppended() const;
    Dialog* dlg_;
    int id_;
    CellModel* model_;
    QStringList headers_;  // the columns sized so far
    // What changed since the last layout. Rows added at the end leave the rows
    // above in place: on screen only what lies from appendedTop_ down changes,
    // and the scroll bar.
    enum class Since { Nothing, RowsAppended, Other };
    Since since_ = Since::Nothing;
    int appendedTop_ = 0;  // viewport y of the first row appended
    // Rows appended land in view a few at a time, one bunch per paint: a
    // check at 1 ms lines brings a screenful in one frame, and painting it at
    // once would hold up the next line.
    int unpaintedTop_ = -1;  // viewport y of the rows still to paint; -1: none
    bool bunchDue_ = false;  // a bunch is asked for and not yet painted
    bool mirroring_ = false;
    bool inKey_ = false;  // a key's moves are reported once, after it
    bool moved_ = false;
};
