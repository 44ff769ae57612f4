#include "buslog.h"

#include "clock.h"
#include "velonpacket.h"

#include <QFileDevice>

BusLog::BusLog(QIODevice *device) : m_device(device) {}

void BusLog::packet(const QString &direction, const QByteArray &bytes)
{
    note(QStringLiteral("%1 %2").arg(direction, -6).arg(VelonPacket::trimmedText(bytes)));
}

void BusLog::note(const QString &text)
{
    const QString line =
        Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + text + QLatin1Char('\n');
    m_device->write(line.toUtf8());
    // Read by tests and by people watching a hung client: never keep a line back.
    if (auto *file = qobject_cast<QFileDevice *>(m_device))
        file->flush();
}
