#include "settingsvalue.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

namespace {

// Keys and section names in the file: %XX stands for a character the file cannot hold as it is.
QString unescapedKey(const QString &key)
{
    return QUrl::fromPercentEncoding(key.toUtf8());
}

// The text after "key=" on the last line that sets the key, or a null text when no line does.
QString lineAsWritten(const QString &fileName, const QString &fullKey)
{
    QString section = QStringLiteral("General");
    QString name = fullKey;
    const qsizetype slash = fullKey.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        section = fullKey.left(slash);
        name = fullKey.mid(slash + 1);
    }
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString found;
    QString current = QStringLiteral("General");
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = unescapedKey(line.mid(1, line.size() - 2));
            continue;
        }
        if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || current != section)
            continue;
        QString key = unescapedKey(line.left(equals).trimmed());
        key.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (key == name)
            found = line.mid(equals + 1).trimmed();
    }
    return found;
}

} // namespace

namespace SettingsValue {

QString text(const QSettings &store, const QString &key, const QString &absent)
{
    const QVariant v = store.value(key);
    if (!v.isValid())
        return absent;
    if (v.typeId() != QMetaType::QStringList)
        return v.toString();
    const QString fullKey = store.group().isEmpty() ? key : store.group() + QLatin1Char('/') + key;
    const QString written = lineAsWritten(store.fileName(), fullKey);
    // Not found as written (a fallback file of the reader's own): the commas it cut at come back.
    return written.isNull() ? v.toStringList().join(QLatin1Char(',')) : written;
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
