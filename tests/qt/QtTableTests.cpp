// SPDX-License-Identifier: GPL-3.0-or-later
// The table control on the Qt host: a table view over the dialog's table,
// mirroring its changes at once and passing the user's clicks, header
// clicks, edits and keys to it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qt/BandedStyle.h"
#include "qt/DialogWindow.h"
#include "qt/QtHost.h"
#include "qt/TableView.h"
#include "tests/TableProbe.h"
#include "tests/qt/ScriptedDesktop.h"

namespace {
constexpr int kT = TableProbe::kTable;

void Click(QWidget* viewport, const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, mods);
    QCoreApplication::sendEvent(viewport, &release);
}

struct QtTableTest : ::testing::Test {
    QtTableTest() {
        window = host.Show(dlg);
        view = dynamic_cast<CellTableView*>(window->Widget(kT));
    }
    ~QtTableTest() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString Shown(int row, int column, int role = Qt::DisplayRole) const {
        return view->model()->index(row, column).data(role).toString();
    }
    ScriptedDesktop desktop;
    QtHost host{&desktop};
    TableProbe dlg{host};
    std::unique_ptr<DialogWindow> window;
    CellTableView* view = nullptr;
};
}  // namespace

TEST_F(QtTableTest, MirrorsRowsHeadersMarksAndSort) {
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* m = view->model();
    EXPECT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Zeile"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Wert"));
    dlg.TableAddRow(kT, {"10", "b"}, 100);
    dlg.TableAddRow(kT, {"2", "ä"}, 101);
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(Shown(1, 1), QStringLiteral("ä"));
    dlg.TableSetCell(kT, 0, 1, "x");
    EXPECT_EQ(Shown(0, 1), QStringLiteral("x"));
    dlg.TableMarkCell(kT, 1, 0, {Color{255, 0, 0}, Color{0, 0, 255}, "", {}});
    EXPECT_EQ(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_FALSE(m->index(0, 0).data(Qt::BackgroundRole).isValid());
    dlg.TableMarkCell(kT, 0, 1, {std::nullopt, Color{200, 0, 0}, "Zu groß", {}});
    EXPECT_EQ(m->index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("Zu groß"));
    EXPECT_FALSE(m->index(1, 0).data(Qt::ToolTipRole).isValid());

    // a click on the header sorts, in the dialog, and the view follows
    QHeaderView* header = view->horizontalHeader();
    Click(header->viewport(), QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(dlg.TableCell(kT, 0, 0), "2");
    EXPECT_EQ(Shown(0, 0), QStringLiteral("2"));
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(dlg.notices.back(), "header 0");
    dlg.TableReset(kT);
    EXPECT_EQ(m->rowCount(), 0);
}

TEST_F(QtTableTest, ClicksEditsAndKeysReachTheDialog) {
    ASSERT_NE(view, nullptr);
    window->resize(500, 300);
    for (const char* n : {"1", "2", "3"}) dlg.TableAddRow(kT, {n, "w"});
    QCoreApplication::processEvents();

    Click(view->viewport(), view->visualRect(view->model()->index(1, 1)).center());
    EXPECT_EQ(dlg.TableCurrentRow(kT), 1);
    EXPECT_EQ(dlg.TableCurrentColumn(kT), 1);
    EXPECT_EQ(dlg.TableSelection(kT), (std::vector<int>{1}));
    EXPECT_EQ(dlg.notices, (std::vector<std::string>{"click 1,1"}));
    Click(view->viewport(), view->visualRect(view->model()->index(2, 0)).center(), Qt::ControlModifier);
    EXPECT_EQ(dlg.TableSelection(kT), (std::vector<int>{1, 2}));
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 2);

    // a key moves the current row; the dialog hears of it once
    dlg.TableSetCurrent(kT, 0, 1);
    const size_t before = dlg.notices.size();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &down);
    EXPECT_EQ(dlg.TableCurrentRow(kT), 1);
    EXPECT_EQ(dlg.TableCurrentColumn(kT), 1);
    EXPECT_EQ(dlg.TableSelection(kT), (std::vector<int>{1}));
    EXPECT_EQ(std::vector<std::string>(dlg.notices.begin() + long(before), dlg.notices.end()),
              (std::vector<std::string>{"select 1,1"}));

    // the dialog's own selection shows at once
    dlg.TableSelect(kT, {0});
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(0, {}));

    // Ctrl+C goes to the dialog, which puts the rows on the desktop's clipboard
    dlg.TableSelect(kT, {0, 2});
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QCoreApplication::sendEvent(view, &copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1\tw\n3\tw\n"));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &del);
    EXPECT_EQ(view->model()->rowCount(), 1);

    // an edit where the dialog allows it; the dialog keeps it in capitals
    EXPECT_FALSE(view->model()->flags(view->model()->index(0, 1)) & Qt::ItemIsEditable);
    dlg.TableSetEditable(kT, 1, true);
    EXPECT_TRUE(view->model()->flags(view->model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(view->model()->setData(view->model()->index(0, 1), QStringLiteral("neu")));
    EXPECT_EQ(dlg.TableCell(kT, 0, 1), "NEU");
    EXPECT_EQ(Shown(0, 1), QStringLiteral("NEU"));
    EXPECT_EQ(dlg.notices.back(), "edit 0,1");
}

TEST_F(QtTableTest, MarkedCharactersArePaintedInTheMarksColours) {
    ASSERT_NE(view, nullptr);
    window->resize(500, 300);
    window->show();
    dlg.TableAddRow(kT, {"1", "0000"});
    const Color blue{0, 0, 255};
    dlg.TableMarkCell(kT, 0, 1, {blue, Color{255, 255, 255}, {}, {2}});
    QAbstractItemModel* m = view->model();
    EXPECT_FALSE(m->index(0, 1).data(Qt::BackgroundRole).isValid());  // not the whole cell
    EXPECT_EQ(m->index(0, 1).data(CellModel::MarkedCharsRole).toList(), QVariantList{2});
    QCoreApplication::processEvents();

    // Blue only behind the third character: its pixels between the second's and the fourth's.
    const QImage image = view->viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRect cell = view->visualRect(m->index(0, 1));
    const QFontMetrics fm(view->font());
    int firstBlue = -1, lastBlue = -1;
    const int y = int((cell.center().y()) * ratio);
    for (int x = int(cell.left() * ratio); x < int(cell.right() * ratio); ++x)
        if (image.pixelColor(x, y) == QColor(0, 0, 255)) {
            if (firstBlue < 0) firstBlue = x;
            lastBlue = x;
        }
    ASSERT_GE(firstBlue, 0);
    const qreal charWidth = fm.horizontalAdvance(QStringLiteral("0")) * ratio;
    EXPECT_GE(firstBlue - cell.left() * ratio, 2 * charWidth - 1);
    EXPECT_LE(lastBlue - firstBlue, charWidth + 1);
}

// Cells are drawn by the table's own quick path; they look as the style draws
// them: plain, selected, shortened, empty, with marks of no colour of their
// own, in small and large fonts.
TEST_F(QtTableTest, PlainCellsLookAsTheStyleDrawsThem) {
    ASSERT_NE(view, nullptr);
    window->resize(500, 300);
    window->show();
    for (const std::vector<std::string>& row :
         std::vector<std::vector<std::string>>{{"1", "0000"},
                                               {"12345", "\xc3\x84\xc3\xb6\xc3\xbc\xc3\x9f gjpq"},
                                               {"7", "ein Text, der in seine Spalte passt"},
                                               {"ein Text, der nicht passt", "10000000"},
                                               {"", "01"}})
        dlg.TableAddRow(kT, row);
    // marks without colours of their own: the characters stay where they were
    dlg.TableMarkCell(kT, 1, 1, CellMark{{}, {}, {}, {0, 3, 5}});
    dlg.TableMarkCell(kT, 4, 1, CellMark{{}, {}, {}, {1}});
    Click(view->viewport(), view->visualRect(view->model()->index(2, 0)).center());
    ASSERT_EQ(dlg.TableSelection(kT), std::vector<int>{2});
    auto* quick = view->itemDelegate();
    QStyledItemDelegate styled;
    for (const qreal points : {7.0, 9.0, 11.5, 16.0}) {
        SCOPED_TRACE(points);
        QFont font = view->font();
        font.setPointSizeF(points);
        view->setFont(font);
        view->resizeRowsToContents();
        view->setItemDelegate(&styled);
        const QImage expected = view->viewport()->grab().toImage();
        view->setItemDelegate(quick);
        EXPECT_EQ(view->viewport()->grab().toImage(), expected);
    }
}

// A row added at the end repaints from its own top down, not the rows above
// it; rows that come below the visible part leave the visible cells unpainted
// and only grow the scroll bar; scrolled down, the last of them is there.
TEST_F(QtTableTest, RowsAddedAtTheEndPaintOnlyThemselvesAndTheScrollBar) {
    ASSERT_NE(view, nullptr);
    struct Paints : QObject {
        int count = 0;
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                ++count;
                painted += static_cast<QPaintEvent*>(e)->region();
            }
            return false;
        }
    } paints;
    const auto settle = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    dlg.TableAddRow(kT, {"1", "w"});
    dlg.TableAddRow(kT, {"2", "w"});
    settle();
    view->viewport()->installEventFilter(&paints);
    dlg.TableAddRow(kT, {"3", "w"});
    settle();
    EXPECT_GT(paints.count, 0);
    EXPECT_GE(paints.painted.boundingRect().top(), view->rowViewportPosition(2));
    view->viewport()->removeEventFilter(&paints);
    paints.count = 0;

    int n = 3;
    while (view->rowViewportPosition(std::max(0, n - 1)) < view->viewport()->height())
        dlg.TableAddRow(kT, {std::to_string(++n), "w"});
    settle();
    view->viewport()->installEventFilter(&paints);
    const int maximum = view->verticalScrollBar()->maximum();
    for (int i = 0; i < 20; ++i) {
        dlg.TableAddRow(kT, {std::to_string(++n), "w"});
        QCoreApplication::processEvents();
    }
    settle();
    EXPECT_EQ(paints.count, 0);
    EXPECT_GT(view->verticalScrollBar()->maximum(), maximum);
    view->scrollToBottom();
    settle();
    EXPECT_GT(paints.count, 0);
    const QModelIndex last = view->indexAt(QPoint(1, view->viewport()->height() - 2));
    EXPECT_EQ(last.row(), n - 1);
    // a row that comes where it shows is painted: at the top, sorted downwards
    view->scrollToTop();
    dlg.TableSort(kT, 0, false);
    settle();
    const int before = paints.count;
    dlg.TableAddRow(kT, {std::to_string(++n), "neu"});
    settle();
    EXPECT_GT(paints.count, before);
    EXPECT_EQ(view->indexAt(QPoint(1, 1)).data().toString(), QString::number(n));
}

// A screenful of rows that comes at once (a check's first frame at 1 ms lines)
// lands in view a few rows per paint, one paint after the other, until every
// row in view is painted; also when the list was cleared just before, which
// asks for a repaint of the whole view.
TEST_F(QtTableTest, RowsLandingInViewArePaintedAFewAtATime) {
    ASSERT_NE(view, nullptr);
    window->resize(500, 300);
    window->show();
    const auto settle = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 250) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    // the rows each paint of the view draws
    struct Paints : QStyledItemDelegate {
        QAbstractItemDelegate* drawer = nullptr;
        mutable std::vector<std::set<int>> rows;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) rows.emplace_back();
            return false;
        }
        void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
            if (!rows.empty()) rows.back().insert(index.row());
            drawer->paint(p, o, index);
        }
    } paints;
    paints.drawer = view->itemDelegate();
    view->setItemDelegate(&paints);
    view->viewport()->installEventFilter(&paints);
    const int row = view->rowHeight(0) > 0 ? view->rowHeight(0) : view->verticalHeader()->defaultSectionSize();
    ASSERT_GT(view->viewport()->height(), 6 * row);
    const int inView = (view->viewport()->height() + row - 1) / row;

    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared);
        dlg.TableAddRow(kT, {"1", "0000"});
        settle();
        if (cleared) {
            dlg.TableReset(kT);
            view->doItemsLayout();  // its repaint of the whole view still to come
        }
        paints.rows.clear();
        int n = cleared ? 0 : 1;
        std::set<int> painted;
        if (!cleared) painted.insert(0);
        while (n < inView + 3) dlg.TableAddRow(kT, {std::to_string(++n), n % 2 ? "0000" : "1111"});
        // until every row in view is drawn (a slow build takes longer)
        QElapsedTimer waited;
        waited.start();
        const auto drawn = [&] {
            std::set<int> all;
            for (const std::set<int>& rows : paints.rows) all.insert(rows.begin(), rows.end());
            return int(all.size()) >= std::min(inView, n) - (cleared ? 0 : 1);
        };
        while (waited.elapsed() < 250 || (!drawn() && waited.elapsed() < 5000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (const std::set<int>& rows : paints.rows) {
            int fresh = 0;
            for (int r : rows) fresh += painted.insert(r).second ? 1 : 0;
            EXPECT_LE(fresh, 4);
        }
        EXPECT_GE(paints.rows.size(), 3u);
        for (int r = 0; r < inView && r < n; ++r) EXPECT_TRUE(painted.count(r)) << r;
        dlg.TableReset(kT);
        settle();
    }
    view->viewport()->removeEventFilter(&paints);
    view->setItemDelegate(paints.drawer);
}

// A tall scroll bar is painted in bands (below the height Qt's raster engine
// hands to its threads); the bands add up to what the style draws at once.
TEST(QtBandedStyle, ATallScrollBarLooksAsTheDesktopStyleDrawsIt) {
    const QString desktop = QApplication::style()->name();
    BandedStyle banded;  // proxies for the desktop's style
    QProxyStyle plain(QStyleFactory::create(desktop));
    QScrollBar bar(Qt::Vertical);
    bar.resize(16, 301);
    bar.setRange(0, 1000);
    bar.setValue(437);
    // at scale 1, and at 1.5 where bands would not meet on whole pixels (at 2,
    // render() takes the style's arrows at the widget's scale, not the image's)
    const auto draw = [&bar](QStyle& style, qreal ratio) {
        bar.setStyle(&style);
        QImage image(bar.size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPixmapCache::clear();  // the style keeps drawn parts by size only
        bar.render(&image);
        return image;
    };
    for (const qreal ratio : {1.0, 1.5}) EXPECT_EQ(draw(banded, ratio), draw(plain, ratio)) << ratio;
    bar.setStyle(nullptr);
}
