#pragma once
// Draws the timing diagram dialog's waveforms, one pixel column at a time
// from its frame, and passes clicks, the wheel, keys and the scroll bar on.
#include <QWidget>

class CTimingDiagram;
class QScrollBar;

class TimingDiagramView : public QWidget {
public:
    TimingDiagramView(CTimingDiagram& diagram, QWidget* parent);
    // The dialog changed what it shows.
    void Refresh();
    void Detach() { diagram_ = nullptr; }

    // The left edge of the drawing: the signal names take the room before it.
    int DrawingLeft() const { return namesWidth_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int Columns() const;
    int AxisHeight() const;
    QString AxisLabel(double position) const;

    CTimingDiagram* diagram_;
    QScrollBar* scroll_;
    int namesWidth_ = 0;
    bool settingScroll_ = false;
};
