/*
 * Builds a set of normalised phone numbers from the allow-list text and answers whether a sender's
 * number is in it.
 */
#include "smsallowlist.h"

#include "settingsvalue.h"

#include <QRegularExpression>
#include <QSettings>

SmsAllowList::SmsAllowList(const QString &numbers)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\n]"));
    for (const QString &part : numbers.split(separators, Qt::SkipEmptyParts)) {
        const QString number = normalised(part);
        // A part with no digits, or with only a plus, adds nothing to the set.
        if (!number.isEmpty() && number != QLatin1String("+"))
            m_numbers.insert(number);
    }
}

SmsAllowList SmsAllowList::fromSettings()
{
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    return SmsAllowList(SettingsValue::text(store, QStringLiteral("Client/") + SettingName));
}

QString SmsAllowList::normalised(const QString &number)
{
    QString digits;
    for (const QChar c : number.trimmed()) {
        // A plus counts only before the first digit: "+44 (0) 77" gives +44077, and "44+1" gives
        // 441.
        if (c.isDigit() || (c == QLatin1Char('+') && digits.isEmpty()))
            digits += c;
    }
    return digits;
}

bool SmsAllowList::allows(const QString &number) const
{
    const QString n = normalised(number);
    // An empty number is never allowed, even though the set never holds one.
    return !n.isEmpty() && m_numbers.contains(n);
}
