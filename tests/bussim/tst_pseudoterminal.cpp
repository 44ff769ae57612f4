/*
 * Checks the pseudo-terminal pair under the simulator through PtyPair: every byte value passes
 * both ways unchanged, writes to the master fail while no one holds the slave open, and bytes
 * written just before the slave closes still reach the master. Each test builds its own PtyPair,
 * so nothing carries over from one test to the next.
 */
#include "ptypair.h"

#include <QTest>

// The pseudo-terminal under the simulator, through the shared PtyPair fixture.
class TestPseudoTerminal : public QObject
{
    Q_OBJECT

private slots:
    void everyByteValuePassesUntouched();
    void portMayBeClosedAndOpenedAgain();
    void bytesWrittenJustBeforeCloseStillArrive();
};

void TestPseudoTerminal::everyByteValuePassesUntouched()
{
    // Carriage return, line feed, XON/XOFF, interrupt and end-of-file characters included.
    QByteArray all;
    // All 256 values once each and in order, so any byte the terminal translates, drops or adds
    // shows in the comparison.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    PtyPair pty;
    QVERIFY(pty.isValid());
    QVERIFY(pty.openSlave());

    QVERIFY(pty.writeSlave(all));
    QVERIFY(pty.waitForMasterData(all.size()));
    QCOMPARE(pty.masterData(), all);

    QVERIFY(pty.writeMaster(all));
    QVERIFY(pty.waitForSlaveData(all.size()));
    QCOMPARE(pty.slaveData(), all);
}

void TestPseudoTerminal::portMayBeClosedAndOpenedAgain()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QVERIFY(!pty.isSlaveOpen());
    QVERIFY(!pty.writeMaster("lost")); // no one has the port open

    for (int round = 0; round < 2; ++round) {
        QVERIFY(pty.openSlave());
        QVERIFY(pty.isSlaveOpen());
        QVERIFY(pty.writeMaster("to port"));
        // 7 and 9 are the lengths of the two texts.
        QVERIFY(pty.waitForSlaveData(7));
        QCOMPARE(pty.takeSlaveData(), QByteArray("to port")); // nothing left over from before
        QVERIFY(pty.writeSlave("from port"));
        QVERIFY(pty.waitForMasterData(9));
        QCOMPARE(pty.takeMasterData(), QByteArray("from port"));
        pty.closeSlave();
        // The close is seen asynchronously, so the open state is polled until it clears.
        QTRY_VERIFY(!pty.isSlaveOpen());
        QVERIFY(!pty.writeMaster("lost"));
    }
}

void TestPseudoTerminal::bytesWrittenJustBeforeCloseStillArrive()
{
    PtyPair pty;
    QVERIFY(pty.openSlave());
    // Seven bytes, the count waited for below, with the close right after the write.
    QVERIFY(pty.writeSlave("C123456"));
    pty.closeSlave();
    QVERIFY(pty.waitForMasterData(7));
    QCOMPARE(pty.masterData(), QByteArray("C123456"));
}

QTEST_GUILESS_MAIN(TestPseudoTerminal)
#include "tst_pseudoterminal.moc"
