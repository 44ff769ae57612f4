#pragma once

#include "monitorgridview.h"
#include "monitorlogwriter.h"
#include "monitormodel.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

// The "System Message Monitor": every bus packet and system event as a coloured line, and,
// while monitor logging is on, a row in EventLog. Its close box only hides it; the lines stay
// until the client ends.
class MonitorListViewForm : public QWidget
{
    Q_OBJECT
public:
    static const QString Caption;
    // The grid is painted at most this often while lines come (and never faster than the screen):
    // four times a second reads as live, and a saturated bus costs a few paints a second instead
    // of a paint per batch of lines.
    static constexpr int MinRefreshMs = 250;

    explicit MonitorListViewForm(QWidget *parent = nullptr);
    ~MonitorListViewForm() override;

    // The one log call of the client. Numbers are passed as their decimal text.
    void MonitorAdditem(const QString &Origin, const QString &Hexstring, const QString &Macro,
                        const QString &TimeDateStamp, const QString &Comments, const QString &Area,
                        const QString &Preset, const QString &Channel, const QString &ChannelLevel);
    // A line without packet text, macro or numbers: the form of most system events.
    void addEvent(const QString &origin, const QString &comment);

    // Monitor logging switch (the settings' EnableMonitorLogCheck).
    void setLoggingEnabled(bool on);
    bool loggingEnabled() const;
    MonitorLogWriter &writer() { return m_writer; }

    // Colours the line last added (the boundary lines after the reloaded history).
    void setLastLineBackground(const QColor &colour);

    // Where bufferlabel takes the number of inbox lines waiting for the decoder.
    void setInboxCounter(std::function<int()> counter) { m_inboxCounter = std::move(counter); }

    MonitorModel *model() const { return m_model; }
    QTableView *grid() const { return FlexGrid; }
    QCheckBox *freezeCheck() const { return freezecheck; }
    QCheckBox *showAllMacroActivityCheck() const { return ShowAllMacroActivityCheck; }
    QLabel *numberOfMessagesLabel() const { return NumberofMsgsLabel; }

    // A close by the program itself: the window goes for good instead of hiding.
    void unload();

public slots:
    void clearbutton_Click();
    void Timer1_Timer();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void headerClicked(int column);
    void scrollToNewest();
    // The newest line made current and scrolled into view, the inbox count shown, and the grid
    // painted: at most once every refreshMs() however fast lines come.
    void refreshView();
    int refreshMs() const;

    MonitorModel *m_model;
    MonitorLogWriter m_writer;
    MonitorGridView *FlexGrid;
    QCheckBox *freezecheck;
    QCheckBox *ShowAllMacroActivityCheck;
    QPushButton *clearbutton;
    QPushButton *exitbutton;
    QLabel *bufferlabel;
    QLabel *MessagesLabel;
    QLabel *NumberofMsgsLabel;
    QTimer Timer1;
    QTimer m_refresh;
    QElapsedTimer m_sinceRefresh;
    int m_lastRow = -1;
    bool m_sortDescending = true;
    bool m_unloading = false;
    std::function<int()> m_inboxCounter;
};
