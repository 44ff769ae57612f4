/*
 * Holds the multi-state button rules of ButtonMultiState and applies them to MainButtons.
 * GetButtonChanges records which area and preset pairs and which custom codes have rules, then
 * applies the rules for each area's current preset. ButtonChange applies the rules for one area
 * and preset, or for one custom code. The two MultiState queries test a bus value against what was
 * recorded. Read errors go to the monitor callback when one is set.
 */
#include "buttonrules.h"

#include "eventtriggers.h"
#include "mainbuttons.h"

#include <QColor>
#include <QSqlError>
#include <QSqlQuery>

ButtonRules::ButtonRules(MainButtons &buttons) : m_buttons(buttons) {}

void ButtonRules::error(const QString &what, const QString &text)
{
    if (m_monitor)
        m_monitor(macroMonitorLine(MonitorOrigin::Error, {}, what + QStringLiteral(": ") + text));
}

// Bit 31 set means no colour and gives an invalid QColor. Otherwise the low byte is red, the next
// green, the next blue. Example: 0x0080FF is red 255, green 128, blue 0.
QColor ButtonRules::colourFromStored(qint64 value)
{
    if (value & 0x80000000)
        return QColor();
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

bool ButtonRules::MultiStateAreaPreset(int area, int preset) const
{
    // The range check comes first, so area*256+preset is a unique key. Area 2, preset 3 gives 515,
    // and no out-of-range pair can alias another.
    return area >= 0 && area <= 255 && preset >= 0 && preset <= 255 &&
           m_areaPresets.contains(area * 256 + preset);
}

bool ButtonRules::MultiStateCustomCodes(const QString &packetText) const
{
    // Compared through customCodeKey, the same form GetButtonChanges stores.
    return m_customCodes.contains(EventTriggers::customCodeKey(packetText));
}

void ButtonRules::GetButtonChanges(const QSqlDatabase &db, const std::function<int(int)> &areaPreset,
                                   const std::function<void(int)> &askCurrentPreset)
{
    m_areaPresets.clear();
    QSqlQuery pairs(db);
    pairs.setForwardOnly(true);
    if (!pairs.exec(QStringLiteral("SELECT Area, Preset FROM ButtonMultiState WHERE Area IS NOT NULL"
                                   " GROUP BY Area, Preset"))) {
        error(QStringLiteral("The button rules could not be loaded"), pairs.lastError().text());
    }
    // After a failed query isActive is false and the loop is skipped, but the custom codes below
    // still load.
    while (pairs.isActive() && pairs.next()) {
        const int area = pairs.value(0).toInt();
        const int preset = pairs.value(1).toInt();
        if (area < 0 || area > 255 || preset < 0 || preset > 255)
            continue; // outside the bus's numbers: no state can match it
        m_areaPresets.insert(area * 256 + preset);
        // A current preset of 0, or no callback, means the preset is unknown: the bus is asked
        // instead and nothing is applied now. A known preset has its rules applied at once.
        const int current = areaPreset ? areaPreset(area) : 0;
        if (current == 0) {
            if (askCurrentPreset)
                askCurrentPreset(area);
        } else {
            ButtonChange(db, area, current, QString());
        }
    }

    m_customCodes.clear();
    QSqlQuery codes(db);
    codes.setForwardOnly(true);
    if (!codes.exec(QStringLiteral(
            "SELECT CustomCodes.CustomCode FROM ButtonMultiState"
            " INNER JOIN CustomCodes ON ButtonMultiState.CustomCode_ID = CustomCodes.CustomCode_ID"
            " GROUP BY CustomCodes.CustomCode"))) {
        error(QStringLiteral("The custom-code button rules could not be loaded"), codes.lastError().text());
        return;
    }
    while (codes.next())
        m_customCodes.insert(EventTriggers::customCodeKey(codes.value(0).toString()));
}

void ButtonRules::ButtonChange(const QSqlDatabase &db, int area, int preset, const QString &customcode)
{
    // The custom-code query is used only when the code is non-empty and area and preset are both
    // 0.
    const bool byCustomCode = !customcode.isEmpty() && area == 0 && preset == 0;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (byCustomCode) {
        // Every custom-code rule, matched here, so that packet texts compare as the decoder's do.
        query.prepare(QStringLiteral(
            "SELECT DISTINCT ButtonMultiState.ButtonIndex, ButtonMultiState.ButtonLabel, Macros.Macro,"
            " ButtonMultiState.Colour, CustomCodes.CustomCode"
            " FROM ButtonMultiState"
            " INNER JOIN CustomCodes ON ButtonMultiState.CustomCode_ID = CustomCodes.CustomCode_ID"
            " INNER JOIN Macros ON ButtonMultiState.Macro_ID = Macros.Macro_ID"
            " ORDER BY ButtonMultiState.ButtonIndex, ButtonMultiState.ButtonLabel, Macros.Macro,"
            " ButtonMultiState.Colour"));
    } else {
        query.prepare(QStringLiteral(
            "SELECT DISTINCT ButtonMultiState.ButtonIndex, ButtonMultiState.ButtonLabel, Macros.Macro,"
            " ButtonMultiState.Colour"
            " FROM ButtonMultiState INNER JOIN Macros ON ButtonMultiState.Macro_ID = Macros.Macro_ID"
            " WHERE ButtonMultiState.Area = ? AND ButtonMultiState.Preset = ?"
            " ORDER BY ButtonMultiState.ButtonIndex, ButtonMultiState.ButtonLabel, Macros.Macro,"
            " ButtonMultiState.Colour"));
        query.addBindValue(area);
        query.addBindValue(preset);
    }
    if (!query.exec()) {
        error(QStringLiteral("The button rules could not be read"), query.lastError().text());
        return;
    }
    const QString key = EventTriggers::customCodeKey(customcode);
    while (query.next()) {
        // The custom-code query has no filter on the code, so each row's code is compared with the
        // wanted one here through customCodeKey.
        if (byCustomCode && EventTriggers::customCodeKey(query.value(4).toString()) != key)
            continue;
        const int n = query.value(0).toInt();
        // Only buttons 1 to 24 are changed; other indexes are skipped.
        if (n < 1 || n > 24)
            continue;
        // A rule without a label or a colour leaves that part of the button as it is.
        if (!query.value(1).isNull())
            m_buttons.setLabel(n, query.value(1).toString());
        if (!query.value(3).isNull())
            m_buttons.setColour(n, colourFromStored(query.value(3).toLongLong()));
        // The macro is set for every matching row, so when one button has several rows, the last
        // in the ORDER BY wins.
        m_buttons.setMacro(n, query.value(2).toString());
    }
}
