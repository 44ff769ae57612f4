#pragma once

#include <QRect>
#include <QScrollBar>

// The monitor grid's vertical scroll bar. Every line that comes moves the range and the value,
// and a scroll bar repaints itself for each such change, even when its slider stays on the same
// pixels, as it does once the grid holds a few hundred lines: this one repaints only when what it
// shows changes. And it paints itself in bands of BandHeight pixels: the raster engine hands a
// fill of more than about a hundred lines (the style's groove is one) to a pool of threads and
// waits for them, and waking them costs more than the fill itself.
class MonitorScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    static constexpr int BandHeight = 48;

    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What a paint shows: the slider's place and which ends it touches.
    struct Look
    {
        QRect slider;
        bool scrollable = false;
        bool atStart = false;
        bool atEnd = false;
        bool operator==(const Look &other) const = default;
    };
    Look look() const;

    Look m_painted;
    bool m_hasPainted = false;
};
