#include "qt/TimingDiagramView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/CTimingDiagram.h"

namespace {
constexpr int kScrollSteps = 10000;
}

TimingDiagramView::TimingDiagramView(CTimingDiagram& diagram, QWidget* parent)
    : QWidget(parent), diagram_(&diagram), scroll_(new QScrollBar(Qt::Horizontal, this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    namesWidth_ = fontMetrics().horizontalAdvance(QStringLiteral("A1.0 ")) + 8;
    scroll_->setRange(0, kScrollSteps);
    scroll_->setFocusPolicy(Qt::NoFocus);
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
        if (settingScroll_ || !diagram_) return;
        const double span = diagram_->ScrollMax() - diagram_->ScrollMin();
        diagram_->ScrollTo(diagram_->ScrollMin() + span * value / kScrollSteps);
    });
}

int TimingDiagramView::Columns() const { return std::max(1, width() - namesWidth_); }
int TimingDiagramView::AxisHeight() const { return fontMetrics().height() + 4; }

void TimingDiagramView::resizeEvent(QResizeEvent*) {
    const int h = scroll_->sizeHint().height();
    scroll_->setGeometry(namesWidth_, height() - h, width() - namesWidth_, h);
    if (diagram_) diagram_->SetColumns(Columns());
}

void TimingDiagramView::Refresh() {
    if (diagram_) {
        const double span = diagram_->ScrollMax() - diagram_->ScrollMin();
        settingScroll_ = true;
        scroll_->setEnabled(span > 0);
        scroll_->setPageStep(span > 0 ? std::clamp(int(kScrollSteps * diagram_->ViewRange().Columns *
                                                         diagram_->ViewRange().UnitsPerColumn / span),
                                                   1, kScrollSteps)
                                      : kScrollSteps);
        scroll_->setValue(span > 0 ? int(std::lround((diagram_->ViewRange().Offset - diagram_->ScrollMin()) / span *
                                                      kScrollSteps))
                                   : 0);
        settingScroll_ = false;
    }
    update();
}

QString TimingDiagramView::AxisLabel(double position) const {
    if (diagram_->Model().TimeAxis())
        return QString::number(position / 1000.0, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')) +
               QStringLiteral(" ms");
    return QString::number(std::floor(position) + 1, 'f', 0);  // lines count from 1, as the list shows them
}

void TimingDiagramView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!diagram_) return;
    const TimingView& view = diagram_->ViewRange();
    const int columns = std::min(view.Columns, Columns());
    const int top = AxisHeight();
    const int bottom = height() - scroll_->height();
    const int rowHeight = std::max(4, (bottom - top) / kTimingSignalCount);
    const QColor trace = palette().color(QPalette::Text);
    const QColor grid = palette().color(QPalette::Mid);

    // names and row separators
    p.setPen(trace);
    for (int s = 0; s < kTimingSignalCount; ++s) {
        const int y = top + s * rowHeight;
        const std::string_view name = TimingSignalName(s);
        p.drawText(QRect(2, y, namesWidth_ - 4, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(name.data(), qsizetype(name.size())));
        p.setPen(grid);
        p.drawLine(namesWidth_, y + rowHeight - 1, width(), y + rowHeight - 1);
        p.setPen(trace);
    }
    if (diagram_->Model().LineCount() == 0) return;

    // the axis: a label about every hundred pixels
    const int spacing = std::max(100, fontMetrics().horizontalAdvance(QStringLiteral("0000,000 ms")) + 16);
    for (int c = 0; c < columns; c += spacing) {
        p.setPen(grid);
        p.drawLine(namesWidth_ + c, top - 3, namesWidth_ + c, bottom);
        p.setPen(trace);
        p.drawText(namesWidth_ + c + 3, top - 4, AxisLabel(view.Offset + c * view.UnitsPerColumn));
    }

    // the traces, column by column
    const std::vector<TimingColumn> frame = diagram_->Frame();
    if (frame.size() < size_t(kTimingSignalCount) * size_t(std::max(view.Columns, 0))) return;
    p.setPen(QPen(trace, 1));
    for (int s = 0; s < kTimingSignalCount; ++s) {
        const int high = top + s * rowHeight + 2;
        const int low = top + (s + 1) * rowHeight - 3;
        for (int c = 0; c < columns; ++c) {
            const TimingColumn& col = frame[size_t(s) * size_t(view.Columns) + size_t(c)];
            if (!col.HasData) continue;
            const int x = namesWidth_ + c;
            if (col.Changes || col.Level != col.LevelAtEnd)
                p.drawLine(x, high, x, low);
            else
                p.drawPoint(x, col.Level ? high : low);
        }
    }

    // the cursor: the viewer's current line
    if (const auto cursor = diagram_->CursorColumn(); cursor && *cursor >= 0 && *cursor < columns) {
        p.setPen(QPen(Qt::red, 1));
        p.drawLine(namesWidth_ + int(*cursor), top, namesWidth_ + int(*cursor), bottom);
    }
}

void TimingDiagramView::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    if (!diagram_ || e->button() != Qt::LeftButton) return;
    const int x = int(e->position().x()) - namesWidth_;
    if (x >= 0) diagram_->ClickColumn(x);
}

void TimingDiagramView::wheelEvent(QWheelEvent* e) {
    if (!diagram_) return;
    const int steps = e->angleDelta().y() / 120;
    if (steps == 0) return;
    diagram_->Zoom(steps, std::max(0, int(e->position().x()) - namesWidth_));
    e->accept();
}

void TimingDiagramView::keyPressEvent(QKeyEvent* e) {
    if (!diagram_) return;
    const int columns = Columns();
    switch (e->key()) {
    case Qt::Key_Plus: diagram_->Zoom(1, columns / 2); break;
    case Qt::Key_Minus: diagram_->Zoom(-1, columns / 2); break;
    case Qt::Key_Left: diagram_->Scroll(-std::max(1, columns / 10)); break;
    case Qt::Key_Right: diagram_->Scroll(std::max(1, columns / 10)); break;
    case Qt::Key_PageUp: diagram_->Scroll(-columns); break;
    case Qt::Key_PageDown: diagram_->Scroll(columns); break;
    case Qt::Key_Home: diagram_->FitAll(); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}
