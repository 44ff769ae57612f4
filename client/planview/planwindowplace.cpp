#include "planwindowplace.h"

#include "settingsfile.h"

#include <QSettings>
#include <QWidget>

namespace PlanWindowPlace {

namespace {
constexpr double TwipsPerPixel = 15.0;
}

void restore(QWidget *window, const QString &prefix, int fallbackWidthTwips, int fallbackHeightTwips)
{
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.beginGroup(QStringLiteral("Client"));
    const auto read = [&store, &prefix](const char *key, int &value) {
        bool ok = false;
        const double twips = store.value(prefix + QString::fromLatin1(key)).toString().toDouble(&ok);
        if (ok)
            value = int(twips / TwipsPerPixel);
    };
    int top = window->y(), left = window->x(), width = window->width(), height = window->height();
    read("Top", top);
    read("Left", left);
    read("Width", width);
    read("Height", height);
    const int least = int(1000 / TwipsPerPixel);
    if (top < 0)
        top = int(100 / TwipsPerPixel);
    if (left < 0)
        left = int(100 / TwipsPerPixel);
    if (width < least)
        width = int(fallbackWidthTwips / TwipsPerPixel);
    if (height < least)
        height = int(fallbackHeightTwips / TwipsPerPixel);
    window->move(left, top);
    window->resize(width, height);
}

void save(const QWidget *window, const QString &prefix)
{
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.beginGroup(QStringLiteral("Client"));
    QString error;
    if (!SettingsFile::write(store,
                             {{prefix + QStringLiteral("Top"), QString::number(window->y() * TwipsPerPixel)},
                              {prefix + QStringLiteral("Left"), QString::number(window->x() * TwipsPerPixel)},
                              {prefix + QStringLiteral("Width"), QString::number(window->width() * TwipsPerPixel)},
                              {prefix + QStringLiteral("Height"), QString::number(window->height() * TwipsPerPixel)}},
                             &error))
        qWarning("The place of the window %s could not be stored: %s", qPrintable(prefix), qPrintable(error));
}

} // namespace PlanWindowPlace
