/*
 * Reads hand-written values through SettingsFile, which sees the raw line, and asks the QSettings
 * object only when no line in its file sets the key. list and flag build on text: list splits the
 * raw text at commas and trims each item, and flag reads it through flagText and reports a value
 * that is no switch.
 */
#include "settingsvalue.h"

#include "settingsfile.h"

namespace SettingsValue {

QString text(const QSettings &store, const QString &key, const QString &absent)
{
    // SettingsFile::read takes the full "Section/Name" key, so the store's open group has to be
    // put in front here.
    const QString fullKey = store.group().isEmpty() ? key : store.group() + QLatin1Char('/') + key;
    bool found = false;
    const QString written = SettingsFile::read(store.fileName(), fullKey, &found);
    if (found)
        return written;
    // Not in the file itself (a fallback file of the reader's own): the commas it cut at come back.
    const QVariant v = store.value(key);
    if (!v.isValid())
        return absent;
    // A list the reader split, such as ["a", "b"], is joined again to "a,b".
    return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
}

QStringList list(const QSettings &store, const QString &key)
{
    const QString all = text(store, key);
    if (all.trimmed().isEmpty())
        return {};
    QStringList items;
    // Empty items stay in place, so ",ttyUSB1" gives ["", "ttyUSB1"].
    for (const QString &item : all.split(QLatin1Char(',')))
        items << item.trimmed();
    return items;
}

bool flagText(const QString &value, bool *ok)
{
    const QString t = value.trimmed();
    *ok = true;
    if (t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    *ok = false;
    return false;
}

bool flag(const QSettings &store, const QString &key, bool absent, QString *warning)
{
    const QString value = text(store, key).trimmed();
    if (value.isEmpty())
        return absent;
    bool ok = false;
    const bool on = flagText(value, &ok);
    if (ok)
        return on;
    if (warning) {
        const QString fullKey = store.group().isEmpty() ? key : store.group() + QLatin1Char('/') + key;
        *warning = QStringLiteral("The setting %1=%2 is not a switch (1/0 or true/false); it is taken as %3")
                       .arg(fullKey, value, absent ? QStringLiteral("on") : QStringLiteral("off"));
    }
    return absent;
}

} // namespace SettingsValue
