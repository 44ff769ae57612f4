#pragma once

#include <QString>

// Gives a new control of a configuration page its fixed object name, by which the settings, the
// tests and later parts of the client find it.
template <typename W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}
