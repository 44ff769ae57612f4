#pragma once

#include <QIcon>
#include <QString>

// The pictures of the main window's toolbar, drawn rather than loaded, one per key:
// "DirectControl", "LightLevels", "PlanView", "Macros", "Monitor", "Scheduler".
namespace ToolbarPictures {

QIcon picture(const QString &key);

} // namespace ToolbarPictures
