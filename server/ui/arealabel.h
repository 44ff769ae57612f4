#pragma once

#include <QColor>
#include <QLabel>

// One area's square (on the console) or tile (in the diagnostics window): a bordered, opaque
// label in a colour that tells the area's state, reporting a click with its area number.
class AreaLabel : public QLabel
{
    Q_OBJECT

public:
    AreaLabel(int area, QWidget *parent = nullptr);

    int area() const { return m_area; }
    void setColours(const QColor &background, const QColor &text = QColor(0, 0, 0));
    QColor background() const { return m_background; }
    QColor textColour() const { return m_text; }

signals:
    void clicked(int area);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_area;
    QColor m_background;
    QColor m_text;
};
