/*
 * Tests the DDEForm2 bus service from both ends. Each test starts a private session bus and gives
 * the server its own named connection and service name, then loads it. A Peer on a second
 * connection then sends Poke and Request calls and records Advise signals. A poke is judged by the
 * recall, ask and macro callbacks it triggers and by what a Request of the same item returns
 * afterwards. init and cleanup build and tear down in mirror order, so each row starts from a
 * fresh bus and an unloaded server.
 */
#include "ddeform2.h"
#include "privatesessionbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

using Recall = QPair<int, int>;

// A peer program on the bus: pokes, requests and listens to advises through the daemon.
class Peer : public QObject
{
    Q_OBJECT
public:
    // The connection is registered under the name "peer"; the destructor releases that name, so
    // the Peer made by the next init connects to that test's new bus instead of getting the old
    // connection back.
    Peer(const QString &address, const QString &service)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("peer"))), m_service(service)
    {
        // Each Advise signal from the service's object lands in advises through the advised slot,
        // in the order the bus delivers them.
        m_bus.connect(service, QStringLiteral("/Vantorel"), QStringLiteral("org.vantorel.Dde"),
                      QStringLiteral("Advise"), this, SLOT(advised(QString, QString)));
    }
    ~Peer() override
    {
        // The bus thread forgets the signal hook here, while this object still exists: left to
        // the connection's own teardown it could touch the hook's receiver after it is gone.
        m_bus.disconnect(m_service, QStringLiteral("/Vantorel"), QStringLiteral("org.vantorel.Dde"),
                         QStringLiteral("Advise"), this, SLOT(advised(QString, QString)));
        // Without this, the named connection would stay registered and point at a bus daemon that
        // cleanup is about to stop.
        QDBusConnection::disconnectFromBus(QStringLiteral("peer"));
    }

    // Returns either the reply or an error message; a refusal by the service and a 5000 ms
    // time-out both come back as error messages, which poke and request treat as failure.
    QDBusMessage call(const QString &method, const QVariantList &args)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(m_service, QStringLiteral("/Vantorel"),
                                                        QStringLiteral("org.vantorel.Dde"), method);
        m.setArguments(args);
        // The service answers on this thread's event loop: wait with events flowing.
        return m_bus.call(m, QDBus::BlockWithGui, 5000);
    }
    bool poke(const QString &item, const QString &text)
    {
        // A refused poke (an unknown item, a text that is too long) gives false, and
        // unknownItemsAndLongTextsAreRefused relies on this; a poke whose value is ignored still
        // gets a normal reply and gives true.
        return call(QStringLiteral("Poke"), {item, text}).type() == QDBusMessage::ReplyMessage;
    }
    QString request(const QString &item)
    {
        const QDBusMessage reply = call(QStringLiteral("Request"), {item});
        // "<error>" lets a refused Request be told apart from an item whose text is empty, which
        // SetAreaPreset and Macro items read back as.
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString()
                                                          : QStringLiteral("<error>");
    }

    // Kept in arrival order because statusItemsFollowTheBus compares entries by position.
    QList<QPair<QString, QString>> advises;

public slots:
    void advised(const QString &item, const QString &text) { advises.append({item, text}); }

private:
    QDBusConnection m_bus;
    QString m_service;
};

class TestDdeServer : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh bus and server, so status texts and recorded callbacks from one data
    // row never reach the next.
    void init()
    {
        m_recalls.clear();
        m_asks.clear();
        m_macros.clear();
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->errorText()));
        // Held by pointer so that cleanup can destroy the connection after the server that uses it
        // and before the bus daemon goes away.
        m_serverBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("server")));
        QVERIFY(m_serverBus->isConnected());
        // The three actions are, in order, area-preset recall, preset ask and macro run; each only
        // appends to the list that the test compares.
        m_server = std::make_unique<DDEForm2>(DDEForm2::Actions{
            [this](int a, int p) {
                m_recalls.append({a, p});
            },
            [this](int a) { m_asks.append(a); }, [this](const QString &m) { m_macros.append(m); }});
        m_server->setConnection(*m_serverBus);
        m_server->setServiceName(QStringLiteral("org.vantorel.vantorel"));
        m_server->load();
        QVERIFY(m_server->DdeServerLoaded());
        // The peer connects only after load has succeeded, so its first call finds the service
        // name already taken by the server.
        m_peer = std::make_unique<Peer>(m_bus->address(), QStringLiteral("org.vantorel.vantorel"));
    }

    // The peer drops its signal hook and connection first, then the server goes, then the
    // connection it was given and the "server" name, and the daemon goes last, so no connection
    // outlives its bus.
    void cleanup()
    {
        m_peer.reset();
        m_server.reset();
        m_serverBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
        m_bus.reset();
    }

    // Columns: the poked item and text, the recalls, asks and macros expected, and what a Request
    // of the item returns afterwards. For example, SetArea7 with "96.5" rounds to preset 96,
    // recalls (7, 96) and then reads "0". With "97" nothing is recalled and the text stays,
    // because 97 is out of range.
    void pokes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Recall>>("recalls");
        QTest::addColumn<QList<int>>("asks");
        QTest::addColumn<QStringList>("macros");
        QTest::addColumn<QString>("after");
        const QList<Recall> none;
        QTest::newRow("96.5 rounds to 96")
            << "SetArea7"
            << "96.5" << QList<Recall>{{7, 96}} << QList<int>{} << QStringList{} << "0";
        QTest::newRow("97 is kept") << "SetArea7"
                                    << "97" << none << QList<int>{} << QStringList{} << "97";
        QTest::newRow("-1 is kept") << "SetArea7"
                                    << "-1" << none << QList<int>{} << QStringList{} << "-1";
        QTest::newRow("0 sends nothing") << "SetArea7"
                                         << "0" << none << QList<int>{} << QStringList{} << "0";
        QTest::newRow("no number is kept") << "SetArea7"
                                           << "bright" << none << QList<int>{} << QStringList{} << "bright";
        QTest::newRow("Area1") << "Area1"
                               << "3" << QList<Recall>{{1, 3}} << QList<int>{} << QStringList{} << "0";
        QTest::newRow("Area1 range-checked") << "Area1"
                                             << "200" << none << QList<int>{} << QStringList{} << "200";
        // SetAreaPreset takes "area,preset" and reads back empty whatever was poked; a missing
        // comma, a leading comma, preset 0, area 300 or a non-numeric area recalls nothing.
        QTest::newRow("12,3") << "SetAreaPreset"
                              << "12,3" << QList<Recall>{{12, 3}} << QList<int>{} << QStringList{} << "";
        QTest::newRow("no comma") << "SetAreaPreset"
                                  << "12" << none << QList<int>{} << QStringList{} << "";
        QTest::newRow("comma first") << "SetAreaPreset"
                                     << ",3" << none << QList<int>{} << QStringList{} << "";
        QTest::newRow("preset 0") << "SetAreaPreset"
                                  << "12,0" << none << QList<int>{} << QStringList{} << "";
        QTest::newRow("area 300") << "SetAreaPreset"
                                  << "300,3" << none << QList<int>{} << QStringList{} << "";
        QTest::newRow("area not a number") << "SetAreaPreset"
                                           << "x,3" << none << QList<int>{} << QStringList{} << "";
        QTest::newRow("ask 300") << "RequestAreaPreset"
                                 << "300" << none << QList<int>{} << QStringList{} << "";
        QTest::newRow("ask 5") << "RequestAreaPreset"
                               << "5" << none << QList<int>{5} << QStringList{} << "";
        QTest::newRow("empty macro") << "Macro"
                                     << "" << none << QList<int>{} << QStringList{} << "";
        QTest::newRow("macro") << "Macro"
                               << "Evening " << none << QList<int>{} << QStringList{"Evening "} << "";
        // The rows expect this macro text, unlike "Evening ", to be accepted but never passed on
        // to the macro action.
        QTest::newRow("no restart from the bus")
            << "Macro"
            << "System Restart" << none << QList<int>{} << QStringList{} << "";
        // A status item takes the poked text as its value and triggers no action.
        QTest::newRow("status item only changes") << "StatusArea9"
                                                  << "4" << none << QList<int>{} << QStringList{} << "4";
    }

    void pokes()
    {
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(QList<Recall>, recalls);
        QFETCH(QList<int>, asks);
        QFETCH(QStringList, macros);
        QFETCH(QString, after);
        // The poke must be accepted even in rows where the value is ignored; only the callback
        // lists show whether anything was sent.
        QVERIFY(m_peer->poke(item, text));
        QCOMPARE(m_recalls, recalls);
        QCOMPARE(m_asks, asks);
        QCOMPARE(m_macros, macros);
        QCOMPARE(m_peer->request(item), after);
    }

    void refusalsNameTheWrongField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("why");
        // "255.5" rounds past 255, and the refusal quotes the text as it was written, not the
        // rounded number.
        QTest::newRow("area rounds past 255") << "255.5,3"
                                              << "area 255.5 is not 0 to 255";
        QTest::newRow("area 300") << "300,3"
                                  << "area 300 is not 0 to 255";
        QTest::newRow("preset 97") << "12,97"
                                   << "preset 97 is not 1 to 96";
        QTest::newRow("no area") << "x,3"
                                 << "names no area";
    }

    void refusalsNameTheWrongField()
    {
        QFETCH(QString, text);
        QFETCH(QString, why);
        // Every refused SetAreaPreset poke must give exactly one monitor line; argument 1 of the
        // signal is the line's text.
        QSignalSpy lines(m_server.get(), &DDEForm2::monitorEvent);
        QVERIFY(m_peer->poke(QStringLiteral("SetAreaPreset"), text));
        QVERIFY(m_recalls.isEmpty());
        QCOMPARE(lines.size(), 1);
        const QString line = lines.at(0).at(1).toString();
        QVERIFY2(line.endsWith(why) && line.contains(QStringLiteral("SetAreaPreset")), qPrintable(line));
    }

    void unknownItemsAndLongTextsAreRefused()
    {
        // SetArea256 names an area above 255, so it is not a known item; the 5000-character macro
        // text is refused for length and must run nothing.
        QVERIFY(!m_peer->poke(QStringLiteral("SetArea256"), QStringLiteral("1")));
        QVERIFY(!m_peer->poke(QStringLiteral("Macro"), QString(5000, QLatin1Char('x'))));
        QCOMPARE(m_peer->request(QStringLiteral("NoSuchItem")), QStringLiteral("<error>"));
        QVERIFY(m_macros.isEmpty());
    }

    void statusItemsFollowTheBus()
    {
        // Before any preset has been heard, StatusArea items read "Unknown", and
        // StatusofAreaPreset reads its own name.
        QCOMPARE(m_peer->request(QStringLiteral("StatusArea1")), QStringLiteral("Unknown"));
        QCOMPARE(m_peer->request(QStringLiteral("StatusofAreaPreset")), QStringLiteral("StatusofAreaPreset"));
        // Area 0 gives no advise; area 7, preset 12 gives two advises in a fixed order: the area's
        // own status item, then the combined item as "7,12".
        m_server->presetHeard(0, 5);
        m_server->presetHeard(7, 12);
        QTRY_COMPARE(m_peer->advises.size(), 2);
        QCOMPARE(m_peer->advises.at(0), (QPair<QString, QString>{"StatusArea7", "12"}));
        QCOMPARE(m_peer->advises.at(1), (QPair<QString, QString>{"StatusofAreaPreset", "7,12"}));
        QCOMPARE(m_peer->request(QStringLiteral("StatusArea1")), QStringLiteral("Unknown"));

        // Unloaded, nothing follows; a new load starts from the first texts.
        m_server->unload();
        m_server->presetHeard(8, 3);
        m_server->load();
        QCOMPARE(m_peer->request(QStringLiteral("StatusArea7")), QStringLiteral("Unknown"));
        QCOMPARE(m_peer->request(QStringLiteral("StatusArea8")), QStringLiteral("Unknown"));
    }

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<QDBusConnection> m_serverBus;
    std::unique_ptr<DDEForm2> m_server;
    std::unique_ptr<Peer> m_peer;
    // Recalls as (area, preset) pairs in call order.
    QList<Recall> m_recalls;
    QList<int> m_asks;
    QStringList m_macros;
};

// No widgets are needed, but the event loop still has to run for bus replies and signals.
QTEST_GUILESS_MAIN(TestDdeServer)
#include "tst_ddeserver.moc"
