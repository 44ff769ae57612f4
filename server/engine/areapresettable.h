#pragma once

#include <QObject>
#include <array>

// The preset last heard for each area 1..255 (0 = none heard since the server started).
class AreaPresetTable : public QObject
{
    Q_OBJECT

public:
    explicit AreaPresetTable(QObject *parent = nullptr);

    // 0 for areas outside 1..255.
    int preset(int area) const;
    // Records a preset (0 forgets it); areas outside 1..255 are ignored.
    void setPreset(int area, int preset);

signals:
    void presetChanged(int area, int preset);

private:
    std::array<quint16, 256> m_presets{};
};
