/*
 * Moves window geometry between pixels and twips, stored as text in the per-user QSettings under
 * "Client" at a fixed 15 twips per pixel. restore starts from the window's current normal
 * geometry, overrides it with each readable stored value and then clamps the result. save writes
 * all four values through SettingsFile::write and logs a failure with qWarning.
 */
#include "planwindowplace.h"

#include "settingsfile.h"
#include "windowcorner.h"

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
        // Values are read as text. For example, 4500 gives 300 pixels, and 4510 gives 300.67,
        // which is cut to 300.
        const double twips = store.value(prefix + QString::fromLatin1(key)).toString().toDouble(&ok);
        if (ok)
            value = int(twips / TwipsPerPixel);
    };
    // A key that is missing keeps the current value for its property.
    const QRect now = WindowCorner::normalGeometry(window);
    int top = now.y(), left = now.x(), width = now.width(), height = now.height();
    read("Top", top);
    read("Left", left);
    read("Width", width);
    read("Height", height);
    // least is int(1000/15) = 66 pixels, and a negative top or left becomes int(100/15) = 6
    // pixels. For example, a stored width of 900 twips gives 60 pixels, so the fallback width is
    // used instead.
    const int least = int(1000 / TwipsPerPixel);
    if (top < 0)
        top = int(100 / TwipsPerPixel);
    if (left < 0)
        left = int(100 / TwipsPerPixel);
    if (width < least)
        width = int(fallbackWidthTwips / TwipsPerPixel);
    if (height < least)
        height = int(fallbackHeightTwips / TwipsPerPixel);
    window->setGeometry(left, top, width, height);
}

void save(const QWidget *window, const QString &prefix)
{
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.beginGroup(QStringLiteral("Client"));
    const QRect place = WindowCorner::normalGeometry(window);
    QString error;
    // For example, a 300-pixel width is stored as "4500", which restore reads back as 300.
    if (!SettingsFile::write(store,
                             {{prefix + QStringLiteral("Top"), QString::number(place.y() * TwipsPerPixel)},
                              {prefix + QStringLiteral("Left"), QString::number(place.x() * TwipsPerPixel)},
                              {prefix + QStringLiteral("Width"), QString::number(place.width() * TwipsPerPixel)},
                              {prefix + QStringLiteral("Height"), QString::number(place.height() * TwipsPerPixel)}},
                             &error))
        qWarning("The place of the window %s could not be stored: %s", qPrintable(prefix), qPrintable(error));
}

} // namespace PlanWindowPlace
