#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <array>

class AreaLabel;
#include "areapresetcontrolform.h"
class ServerEngine;

// "Area Diagnostics": one tile per area naming its current preset as the server last heard it,
// refreshed every second. A click on a tile opens the preset control window over the tile.
class AreaDiagnositcsForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int Twips = 15;

    explicit AreaDiagnositcsForm(ServerEngine *engine, QWidget *parent = nullptr);

    void CheckforChangesTimer_Timer();
    void AreaLabel_Click(int area);

    AreaLabel *tile(int area) const { return m_tiles.at(area); }
    AreaPresetControlForm *presetControl() const { return m_presetControl; }

    QTimer CheckforChangesTimer;

private:
    ServerEngine *m_engine;
    std::array<AreaLabel *, 256> m_tiles{};
    QPointer<AreaPresetControlForm> m_presetControl;
};
