#pragma once

#include <QString>
#include <functional>

class MonitorListViewForm;

// Brings the newest lines of earlier runs back into the monitor at start-up, oldest first,
// and closes them off with three yellow lines. The reloaded lines are not stored again.
class MonitorHistory
{
public:
    static const QString BoundaryText;

    struct Progress
    {
        std::function<void(bool visible)> show;
        std::function<void(int percent)> set;
    };

    // Reloads the rows among the last rows IDs of EventLog. When the monitor-log database
    // cannot be read, the reason is written as an "ERROR ***" line and the boundary still follows.
    static void LoadMonitorHistory(MonitorListViewForm &monitor, int rows, const Progress &progress = {});
};
