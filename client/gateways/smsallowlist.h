#pragma once

#include <QSet>
#include <QString>

// The phone numbers that may command the building by SMS: the per-user setting "SMSAllowedNumbers"
// (section "Client"), numbers separated by commas, semicolons or line breaks (blanks inside a
// number do not count). Empty means no one.
// Numbers are compared by their digits and a leading "+" only, so "+44 7700 900123" and
// "+447700900123" are one number.
class SmsAllowList
{
public:
    static inline const QString SettingName = QStringLiteral("SMSAllowedNumbers");

    explicit SmsAllowList(const QString &numbers = {});
    // The list as the settings store holds it now.
    static SmsAllowList fromSettings();

    bool allows(const QString &number) const;
    bool isEmpty() const { return m_numbers.isEmpty(); }

    static QString normalised(const QString &number);

private:
    QSet<QString> m_numbers;
};
