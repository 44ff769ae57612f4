#pragma once

#include <QTimer>
#include <QWidget>

class QComboBox;
class QPushButton;
class ServerEngine;

// The small window over a diagnostics tile: it asks the bus for the area's preset, shows the
// answer after a second, and recalls the preset chosen with "Go". Its packets join the server's
// transmit queue like a client's. It closes as soon as it loses the focus.
class AreaPresetControlForm : public QWidget
{
    Q_OBJECT

public:
    static inline const QString Checking = QStringLiteral("checking...");
    static inline const QString NoResponse = QStringLiteral("...no response");

    AreaPresetControlForm(ServerEngine *engine, int area, QWidget *parent = nullptr);

    int AreaNumber() const { return m_area; }
    void GoButton_Click();
    void RequestTimeOutTimer_Timer();

    // Packets of this window.
    static QByteArray askPresetPacket(int area);
    static QByteArray recallPacket(int area, int preset);

    QTimer RequestTimeOutTimer;

protected:
    void changeEvent(QEvent *event) override;

private:
    ServerEngine *m_engine;
    int m_area;
    QComboBox *PresetCombo;
    QPushButton *GoButton;
};
