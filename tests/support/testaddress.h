#pragma once

#include <QCoreApplication>
#include <QString>

// Loopback addresses of a test's own: 127.a.b.host with a and b taken from the process id, so
// that two test runs on one machine (two checkouts, two CI jobs) never bind the same address.
// subnet (0-4) keeps the simulated PCs of different test programs apart within one run.
namespace TestAddress {

inline QString loopback(int subnet, int host)
{
    const qint64 pid = QCoreApplication::applicationPid();
    const int a = 10 + int(pid % 240);
    const int b = int((pid / 240) % 50) * 5 + subnet;
    return QStringLiteral("127.%1.%2.%3").arg(a).arg(b).arg(host);
}

} // namespace TestAddress
