#pragma once

#include "macromonitorline.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class MainButtons;

// The multi-state button rules of table ButtonMultiState: when an area reaches a preset, or a
// custom code is heard, the rules of that state give main buttons a new label, colour and macro.
// MultiStateAreaPreset and MultiStateCustomCodes say which bus states have rules, so the decoder
// looks the rules up only for those.
class ButtonRules
{
public:
    explicit ButtonRules(MainButtons &buttons);

    void setMonitor(MonitorSink monitor) { m_monitor = std::move(monitor); }

    // Reloads both lookups; applies the rules of each area's current preset (areaPreset), or asks
    // an area whose preset is not known yet (areaPreset 0) for it (askCurrentPreset), once per
    // rule row.
    void GetButtonChanges(const QSqlDatabase &db, const std::function<int(int area)> &areaPreset,
                          const std::function<void(int area)> &askCurrentPreset);

    // Applies the rules of one bus state: those of the area and preset, unless customcode is
    // given and both numbers are 0, then those of the custom code. Rules without a macro are
    // never applied; a button named by several rows shows the last one.
    void ButtonChange(const QSqlDatabase &db, int area, int preset, const QString &customcode);

    bool MultiStateAreaPreset(int area, int preset) const;
    bool MultiStateCustomCodes(const QString &packetText) const;

    // A colour as the colour dialog stores it (0x00BBGGRR); a system colour (0x800000nn, the
    // button face of a rule entered without a colour) is the standard button colour (invalid).
    static QColor colourFromStored(qint64 value);

private:
    void error(const QString &what, const QString &text);

    MainButtons &m_buttons;
    QSet<int> m_areaPresets; // area * 256 + preset
    QSet<QString> m_customCodes;
    MonitorSink m_monitor;
};
