/*
 * Builds a grid of 255 tiles, 16 to a row, one per area, and each second repaints every tile from
 * the engine's area preset table: grey with "Preset ?" when the preset is 0, black with light text
 * for preset 4, pale yellow with the number otherwise. A click on a tile replaces any open preset
 * control window with a new one for that area, placed near the tile.
 */
#include "areadiagnositcsform.h"

#include "areapresetcontrolform.h"
#include "arealabel.h"
#include "areapresettable.h"
#include "serverengine.h"

AreaDiagnositcsForm::AreaDiagnositcsForm(ServerEngine *engine, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_engine(engine)
{
    setObjectName(QStringLiteral("AreaDiagnositcsForm"));
    setWindowTitle(QStringLiteral("Area Diagnostics"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(100, 100, 100));
    setPalette(p);
    const int width = 855 / Twips;
    const int height = 615 / Twips;
    const int across = 840 / Twips;
    const int down = 600 / Twips;
    for (int area = 1; area <= 255; ++area) {
        auto *t = new AreaLabel(area, this);
        t->setObjectName(QStringLiteral("AreaLabel%1").arg(area));
        // Steps are one pixel smaller than the tiles (56 against 57 wide, 40 against 41 high), so
        // neighbouring borders overlap. Area 1 lands at column 0, row 0; area 17 at column 0, row
        // 1; area 255 at column 14, row 15.
        t->setGeometry(8 + (area - 1) % 16 * across, 8 + (area - 1) / 16 * down, width, height);
        connect(t, &AreaLabel::clicked, this, &AreaDiagnositcsForm::AreaLabel_Click);
        m_tiles[area] = t;
    }
    // This gives 913 by 657 pixels: both margins, fifteen steps and the last tile.
    setFixedSize(16 + 15 * across + width, 16 + 15 * down + height);
    CheckforChangesTimer.setInterval(1000);
    connect(&CheckforChangesTimer, &QTimer::timeout, this, &AreaDiagnositcsForm::CheckforChangesTimer_Timer);
    CheckforChangesTimer.start();
    // Fills the tiles now rather than leaving them blank for the first second.
    CheckforChangesTimer_Timer();
}

void AreaDiagnositcsForm::CheckforChangesTimer_Timer()
{
    const AreaPresetTable *table = m_engine->areas();
    for (int area = 1; area <= 255; ++area) {
        AreaLabel *t = m_tiles[area];
        const int preset = table->preset(area);
        const QString head = QStringLiteral("Area %1\r\n").arg(area);
        if (preset == 0) {
            t->setColours(QColor(128, 128, 128), QColor(0, 0, 0));
            t->setText(head + QStringLiteral("Preset ?"));
        } else if (preset == 4) {
            t->setColours(QColor(0, 0, 0), QColor(192, 192, 192));
            t->setText(head + QStringLiteral("Preset 4"));
        } else {
            t->setColours(QColor(255, 255, 128), QColor(0, 0, 0));
            t->setText(head + QStringLiteral("Preset %1").arg(preset));
        }
    }
}

void AreaDiagnositcsForm::AreaLabel_Click(int area)
{
    // The range guard keeps the index inside the tile array, whose slot 0 is unused.
    if (area < 1 || area > 255)
        return;
    // One control window at a time: the old one has lost the focus to this click anyway.
    if (m_presetControl)
        m_presetControl->close();
    auto *control = new AreaPresetControlForm(m_engine, area, this);
    const AreaLabel *t = m_tiles[area];
    control->move(x() + 400 / Twips + t->x(), y() + 900 / Twips + t->y());
    control->setWindowTitle(QStringLiteral("Area: %1").arg(area));
    control->show();
    control->activateWindow();
    m_presetControl = control;
}
