// The plan view under a busy bus: a drawing with 2,500 indicators (250 areas of 10, each area
// with four presets mapped). Prints the time to refresh the indicators per preset change, the
// frame time of a full repaint of the plan view, and, with 200 preset changes a second arriving
// through the bus link's inbox and decoder for five seconds, the inbox backlog and the wait of a
// line until it is decoded, with the plan view hidden and shown.

#include "benchsite.h"
#include "buslink.h"
#include "configdatabase.h"
#include "inboxline.h"
#include "planviewform.h"
#include "planviewport.h"
#include "planviewwindows.h"
#include "receivedecoder.h"
#include "sitefolder.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int Indicators = 2500;
constexpr int Areas = 250;

bool seed()
{
    QImage drawing(2000, 1400, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    QPainter p(&drawing);
    p.setPen(QPen(Qt::black, 3));
    for (int x = 0; x < 2000; x += 100)
        p.drawLine(x, 0, x, 1400);
    for (int y = 0; y < 1400; y += 100)
        p.drawLine(0, y, 2000, y);
    p.end();
    QDir().mkpath(SiteFolder::path(QStringLiteral("Planview Drawings")));
    if (!drawing.save(SiteFolder::path(QStringLiteral("Planview Drawings/Campus.png"))))
        return false;
    QSqlDatabase db = ConfigDatabase::db();
    db.transaction();
    QSqlQuery q(db);
    bool ok = q.exec(QStringLiteral(
                  "INSERT INTO TreeView (TreeView_ID, Label, ChildOf, SortOrder, WMFFile, \"Left\", "
                  "Width, Top, Height, iconsize) VALUES (1, 'Campus', 0, 1, 'Campus.png', 0, 1, 0, 1, 3)")) &&
              q.exec(QStringLiteral("INSERT INTO WMFFiles (WMFFile_ID, WMFFile) VALUES (1, 'Campus.png')"));
    ok = ok && q.prepare(QStringLiteral("INSERT INTO PlanIndicators (WMFFile_ID, \"Index\", IndicatorLEFT, "
                                        "IndicatorTOP, Area) VALUES (1, ?, ?, ?, ?)"));
    for (int i = 1; ok && i <= Indicators; ++i) {
        q.addBindValue(i);
        q.addBindValue(0.01 + 0.0196 * ((i - 1) % 50));
        q.addBindValue(0.01 + 0.0196 * ((i - 1) / 50));
        q.addBindValue(1 + (i - 1) % Areas);
        ok = q.exec();
    }
    for (int a = 1; ok && a <= Areas; ++a) {
        ok = q.prepare(
            QStringLiteral("INSERT INTO PlanAreaColours (PlanAreaColour_ID, WMFFile_ID, Area, DefaultColour) "
                           "VALUES (?, 1, ?, 255)"));
        q.addBindValue(a);
        q.addBindValue(a);
        ok = ok && q.exec();
        for (int preset = 1; ok && preset <= 4; ++preset) {
            ok = q.prepare(QStringLiteral(
                "INSERT INTO PlanPresetColours (PlanAreaColour_ID, Preset, Colour) VALUES (?, ?, ?)"));
            q.addBindValue(a);
            q.addBindValue(preset);
            q.addBindValue(preset * 0x3F3F00);
            ok = ok && q.exec();
        }
    }
    return ok && db.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSite::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    const BenchSite site;
    if (!site.isValid())
        return 1;
    QString error;
    SiteFolder::masterDir();
    if (!ConfigDatabase::createBlank(ConfigDatabase::path(), &error) ||
        !ConfigDatabase::openAndUpgrade(&error) || !seed()) {
        std::fprintf(stderr, "the benchmark site could not be written: %s\n", qPrintable(error));
        return 1;
    }

    BusLink link;
    link.setMonitorSink([](const MonitorLine &) {});
    link.setCriticalMessage([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    PlanViewServices services;
    services.areaPreset = [&link](int area) { return link.state().AreaPreset(area); };
    services.askCurrentPreset = [](int) {};
    services.isIndicatorArea = [](int area) { return area >= 1 && area <= Areas; };
    services.locked = [] { return true; };
    PlanViewWindows windows(services, nullptr);
    QObject::connect(&link.decoder(), &ReceiveDecoder::presetHeard, &windows, &PlanViewWindows::presetHeard);
    PlanViewForm *form = windows.showPlanView();
    form->resize(1200, 900);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    if (form->indicatorIndexes().size() != Indicators) {
        std::fprintf(stderr, "the plan view shows %d indicators, not %d\n",
                     int(form->indicatorIndexes().size()), Indicators);
        return 1;
    }

    // Refresh of one area's ten indicators per preset change, with the repaint it asks for.
    constexpr int Changes = 2000;
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < Changes; ++n) {
        const int area = 1 + n % Areas;
        const int preset = 1 + (n / Areas) % 5; // preset 5 is unmapped: the default pass
        link.state().setAreaPreset(area, preset);
        windows.presetHeard(area, preset);
        QCoreApplication::processEvents();
    }
    const double perChange = double(timer.nsecsElapsed()) / 1e6 / Changes;
    std::printf("refresh per preset change (10 of 2500 indicators): %.3f ms (%.0f changes/s)\n", perChange,
                1000.0 / perChange);

    // A full repaint of the drawing and every indicator.
    QWidget *surface = form->viewport()->viewport();
    constexpr int Frames = 50;
    timer.restart();
    for (int i = 0; i < Frames; ++i)
        surface->repaint();
    const double frame = double(timer.nsecsElapsed()) / 1e6 / Frames;
    std::printf("full repaint of the plan view (%dx%d): %.2f ms a frame (%.0f frames/s)\n", surface->width(),
                surface->height(), frame, 1000.0 / frame);

    // 200 preset changes a second from the bus for five seconds, with the plan view hidden and
    // then shown: the lines waiting in the inbox when the next one arrives, and how long a line
    // waits until the decoder has handled it (its preset reaches the plan view).
    const auto run = [&](bool shown) {
        form->setVisible(shown);
        QCoreApplication::processEvents();
        int sent = 0;
        int largest = 0;
        double longestWait = 0;
        QList<qint64> arrivals;
        QElapsedTimer clock;
        clock.start();
        const QMetaObject::Connection heard =
            QObject::connect(&link.decoder(), &ReceiveDecoder::presetHeard, [&] {
                if (!arrivals.isEmpty())
                    longestWait =
                        std::max(longestWait, double(clock.nsecsElapsed() - arrivals.takeFirst()) / 1e6);
            });
        QEventLoop loop;
        QTimer feeder;
        feeder.setTimerType(Qt::PreciseTimer);
        QObject::connect(&feeder, &QTimer::timeout, [&] {
            // Catch up with the clock: 200 a second, whatever the timer's jitter.
            const int due = int(clock.elapsed() / 5);
            while (sent < due && sent < 1000) {
                largest = std::max(largest, link.inboxCount());
                const int area = 1 + sent % Areas;
                const int preset = 1 + (sent / 7) % 4;
                arrivals << clock.nsecsElapsed();
                link.appendInboxLine(
                    InboxLine::make(VelonPacket::text(VantorelModule::PresetPacket(area, preset)),
                                    QDateTime::currentDateTime(), InboxLine::OriginComms));
                ++sent;
            }
            if (sent >= 1000) {
                feeder.stop();
                QTimer::singleShot(200, &loop, &QEventLoop::quit);
            }
        });
        feeder.start(5);
        loop.exec();
        QObject::disconnect(heard);
        std::printf("200 preset changes/s for 5 s, plan view %s: %d packets, largest inbox backlog %d lines, "
                    "longest wait until decoded %.1f ms\n",
                    shown ? "shown " : "hidden", sent, largest, longestWait);
        return largest;
    };
    run(false);
    const int largest = run(true);
    // The inbox is decoded every 50 ms, so 200 lines a second bring 10 per tick: a backlog above
    // that means the decoder fell behind.
    std::printf("decoder %s with the plan view shown\n", largest <= 10 ? "keeps up" : "FALLS BEHIND");
    return largest <= 10 ? 0 : 2;
}
