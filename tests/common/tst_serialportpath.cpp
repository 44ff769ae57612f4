/*
 * Checks that `SerialPortPath` turns a configured port value into a canonical device path. The
 * value is a port number, a path, or a number that picks one of the operator's names. `resolve`
 * gives an empty string when nothing matches, and `describe` names the devices that were looked
 * for. Every test looks in its own temporary device folder, and the expected file goes through
 * `canonicalFilePath` so that links compare equal.
 */
#include "serialportpath.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The device folder is a temporary one holding ttyS0, ttyUSB1, ttyACM2 and a link to ttyUSB1, so
// each rule of the port table can be seen to win or to fall through.
class TestSerialPortPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resolve_data();
    void resolve();
    void describe_data();
    void describe();

private:
    QString device(const QString &name) const;

    QTemporaryDir m_dev;
};

void TestSerialPortPath::initTestCase()
{
    QVERIFY(m_dev.isValid());
    // The device files are created empty; each QFile closes its file as it goes out of scope.
    for (const char *name : {"ttyS0", "ttyUSB1", "ttyACM2"}) {
        QFile file(m_dev.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(
        QFile::link(m_dev.filePath(QStringLiteral("ttyUSB1")), m_dev.filePath(QStringLiteral("busport"))));
}

QString TestSerialPortPath::device(const QString &name) const
{
    // `canonicalFilePath` resolves links and gives an empty string for a missing file, so an
    // expected "" and a missing device both compare as no device.
    return name.isEmpty() ? QString() : QFileInfo(m_dev.filePath(name)).canonicalFilePath();
}

void TestSerialPortPath::resolve_data()
{
    // "@" in a configured value or an operator's name stands for the device folder.
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QStringList>("operatorNames");
    QTest::addColumn<QString>("expected"); // a file of the device folder, empty for none

    // Number N is tried as ttyS(N-1), then ttyUSB(N-1), then ttyACM(N-1). For example, "3" finds
    // neither ttyS2 nor ttyUSB2, so it gives ttyACM2.
    QTest::newRow("1 is ttyS0") << "1" << QStringList() << "ttyS0";
    QTest::newRow("blanks around the number") << " 1 " << QStringList() << "ttyS0";
    QTest::newRow("2: no ttyS1, so ttyUSB1") << "2" << QStringList() << "ttyUSB1";
    QTest::newRow("3: no ttyS2 or ttyUSB2, so ttyACM2") << "3" << QStringList() << "ttyACM2";
    QTest::newRow("4 matches nothing") << "4" << QStringList() << "";
    // A non-blank operator name at position N is looked up in the device folder before the
    // numbered names.
    QTest::newRow("operator name wins over ttyS0") << "1" << QStringList{"ttyACM2"} << "ttyACM2";
    QTest::newRow("operator path, link followed") << "1" << QStringList{"@/busport"} << "ttyUSB1";
    QTest::newRow("empty operator name falls through") << "2" << QStringList{"ttyACM2", " "} << "ttyUSB1";
    QTest::newRow("fewer operator names than the number") << "2" << QStringList{"ttyACM2"} << "ttyUSB1";
    // A named device that is missing gives no match; it does not fall back to the numbered names.
    QTest::newRow("missing operator device is no match, not ttyS0") << "1" << QStringList{"ttyUSB9"} << "";
    // A configured path ignores the operator names.
    QTest::newRow("path used as given") << "@/ttyACM2" << QStringList{"ttyS0"} << "ttyACM2";
    QTest::newRow("path through a link") << "@/busport" << QStringList() << "ttyUSB1";
    QTest::newRow("missing path") << "@/ttyUSB7" << QStringList() << "";
    // Only numbers from 1 upward count, and text such as "COM1" is no number at all.
    QTest::newRow("0") << "0" << QStringList() << "";
    QTest::newRow("negative") << "-1" << QStringList() << "";
    QTest::newRow("a Windows name is no number") << "COM1" << QStringList() << "";
    QTest::newRow("empty") << "" << QStringList() << "";
}

void TestSerialPortPath::resolve()
{
    QFETCH(QString, configured);
    QFETCH(QStringList, operatorNames);
    QFETCH(QString, expected);
    // Swaps "@" for the temporary folder before the call, so each row can be written independently
    // of where the folder is.
    configured.replace(QLatin1Char('@'), m_dev.path());
    operatorNames.replaceInStrings(QStringLiteral("@"), m_dev.path());
    QCOMPARE(SerialPortPath::resolve(configured, operatorNames, m_dev.path()), device(expected));
}

void TestSerialPortPath::describe_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QStringList>("operatorNames");
    QTest::addColumn<QString>("named"); // "@" stands for the device folder

    QTest::newRow("missing path") << "@/ttyUSB7" << QStringList() << "@/ttyUSB7";
    QTest::newRow("missing operator device") << "1" << QStringList{"ttyUSB9"} << "@/ttyUSB9";
    // For number 4 all three candidates are named with index 3, joined in the order they are
    // tried.
    QTest::newRow("number without a name") << "4" << QStringList() << "@/ttyS3, @/ttyUSB3 or @/ttyACM3";
    QTest::newRow("no number") << "COM1" << QStringList() << "no device (\"COM1\" is no port)";
}

void TestSerialPortPath::describe()
{
    QFETCH(QString, configured);
    QFETCH(QStringList, operatorNames);
    QFETCH(QString, named);
    configured.replace(QLatin1Char('@'), m_dev.path());
    named.replace(QLatin1Char('@'), m_dev.path());
    QCOMPARE(SerialPortPath::describe(configured, operatorNames, m_dev.path()), named);
}

QTEST_GUILESS_MAIN(TestSerialPortPath)
#include "tst_serialportpath.moc"
