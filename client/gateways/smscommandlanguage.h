#pragma once

#include "smsmessage.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// One reply text for the modem, with the pauses that pace it: a wait before it is sent and a wait
// after the modem has taken it, before the next text goes.
struct SmsReply
{
    QString number;
    QString text;
    QString preview; // what the dialogue list shows of the text
    int waitBeforeMs = 0;
    int waitAfterMs = 0;
};

// The SMS command language: one message is one command ("Reception, On" recalls a preset,
// "Reception,?" asks an area's preset, "rooms?"/"areas?" and "macros?" ask for the lists, any other
// text names a macro to run). It carries the command out through the client's services and gives
// the replies to send; it never talks to the modem. Names are matched without regard to letter
// case, always as bound parameters.
class SmsCommandLanguage
{
public:
    struct Services
    {
        std::function<QSqlDatabase()> database;
        std::function<int(int area)> areaPreset; // current preset, 0 = not heard yet
        std::function<void(int area, int preset)> goAreaPreset;
        std::function<void(const QString &name)> runMacro;
    };
    static constexpr int MaxTexts = 20;
    static constexpr int MaxTextLength = 159;

    explicit SmsCommandLanguage(Services services);

    // Carries out the message's command; the replies to send to its sender, in order.
    QList<SmsReply> handle(const SmsMessage &message);

    QList<SmsReply> SendListofRooms(const QString &number);
    QList<SmsReply> SendListofMacros(const QString &number);
    QList<SmsReply> SendAreaStatus(const QString &number, int area);
    static QList<SmsReply> SendError(const QString &number);

    // The list texts: a heading, then the names, at most MaxTexts texts of MaxTextLength characters.
    static QStringList listTexts(const QStringList &names, bool endWithFullStop);

private:
    QStringList column(const QString &sql, const QVariantList &values = {});
    QList<QVariantList> rows(const QString &sql, const QVariantList &values);

    Services m_services;
};
