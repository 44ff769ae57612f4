// Calendar reminders with a staff calendar of 20,000 events (about 4.9 MB of iCalendar text),
// run the way the client runs them while its user-interface thread keeps a 5 ms timer going:
// the hook is started, then checked again and again with nothing changed, then the file is
// saved anew. Prints, for each phase and over several rounds, the longest stall of the
// user-interface thread (the time between two of its timer ticks beyond the 5 ms) and how long
// one check takes on that thread.

#include "benchrounds.h"
#include "outlookclass.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int Events = 20000;
constexpr int TickMs = 5;
constexpr int Rounds = 3;
constexpr int PhaseMs = 3000;
constexpr int CheckEveryMs = 100;

// One event a quarter of an hour apart from now on, each with a reminder 15 minutes before;
// every hundredth starts a macro. Long descriptions bring it to the size of a real export.
QByteArray calendar(int extra)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(3600);
    const QByteArray description(60, 'x');
    for (int i = 0; i < Events + extra; ++i) {
        const QDateTime start = first.addSecs(qint64(i) * 900);
        const QByteArray stamp = start.toString(QStringLiteral("yyyyMMddTHHmmssZ")).toLatin1();
        text += "BEGIN:VEVENT\r\nUID:bench-" + QByteArray::number(i) + "\r\nDTSTART:" + stamp +
                "\r\nDTEND:" + stamp + "\r\nSUMMARY:" +
                (i % 100 == 0 ? QByteArray("VANTOREL Night Mode") : "Meeting " + QByteArray::number(i)) +
                "\r\nDESCRIPTION:" + description +
                "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

bool write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

struct Phase
{
    qint64 worstStallMs = 0;
    qint64 worstCheckMs = 0;
};

// Runs the event loop for PhaseMs, checking the hook every CheckEveryMs when asked to.
Phase run(OutlookClass &hook, bool check)
{
    Phase phase;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        phase.worstStallMs = std::max(phase.worstStallMs, now - last - TickMs);
        last = now;
    });
    tick.start(TickMs);
    QTimer checks;
    QObject::connect(&checks, &QTimer::timeout, [&] {
        QElapsedTimer one;
        one.start();
        hook.check();
        phase.worstCheckMs = std::max(phase.worstCheckMs, one.elapsed());
    });
    if (check)
        checks.start(CheckEveryMs);
    QEventLoop loop;
    QTimer::singleShot(PhaseMs, &loop, &QEventLoop::quit);
    loop.exec();
    return phase;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString ics = dir.filePath(QStringLiteral("staff.ics"));
    const QByteArray text = calendar(0);
    if (!write(ics, text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ics));
        return 1;
    }
    std::printf("calendar: %d events, %.1f MB\n", Events, text.size() / 1e6);

    BenchRounds startStall, steadyStall, steadyCheck, changeStall;
    for (int round = 0; round < Rounds; ++round) {
        OutlookClass hook(dir.filePath(QStringLiteral("fired%1.txt").arg(round)));
        QElapsedTimer start;
        start.start();
        hook.Register_Event_Handler({ics});
        const qint64 registerMs = start.elapsed();
        const Phase first = run(hook, false);
        startStall.add(std::max(first.worstStallMs, registerMs));
        const Phase steady = run(hook, true);
        steadyStall.add(steady.worstStallMs);
        steadyCheck.add(steady.worstCheckMs);
        write(ics, calendar(round + 1));
        const Phase changed = run(hook, true);
        changeStall.add(changed.worstStallMs);
    }
    std::printf("start: longest stall of the user-interface thread %s ms\n",
                qPrintable(startStall.summary()));
    std::printf("checks every %d ms, nothing changed: longest stall %s ms, longest check %s ms\n",
                CheckEveryMs, qPrintable(steadyStall.summary()), qPrintable(steadyCheck.summary()));
    std::printf("file saved anew: longest stall %s ms\n", qPrintable(changeStall.summary()));
    return 0;
}
