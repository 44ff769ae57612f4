/*
 * Builds the Comms Preferences dialog, fills it from the engine's settings and writes the choices
 * back. Form_Load lists the ports through fillPorts and selects each box's stored value; on first
 * use, when no port is stored, it selects the usual bus settings and stores them at once. The role
 * buttons change the engine's role on each click. SaveCommsSettings always writes the USB, delay
 * and address values, and writes the port, line settings and role only when the chosen port is not
 * marked " x". Save and Exit stores, accepts, emits saved and closes.
 */
#include "commsform.h"

#include "numbertext.h"
#include "portprobe.h"
#include "serialportpath.h"
#include "serverengine.h"
#include "servermessagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// These are the sections of the settings file used here.
const QString Comms = QStringLiteral("Comms");
const QString ServerType = QStringLiteral("ServerType");

// Combos built here are not editable, so only their listed values can be chosen.
QComboBox *listOnly(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}
} // namespace

CommsForm::CommsForm(ServerEngine *engine, PortProbe *probe, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_engine(engine),
      m_probe(probe)
{
    setObjectName(QStringLiteral("CommsForm"));
    setWindowTitle(QStringLiteral("Comms Preferences"));
    auto *layout = new QVBoxLayout(this);

    auto *com1frame = new QGroupBox(QStringLiteral("Serial Port"), this);
    auto *serial = new QFormLayout(com1frame);
    com1baudcombo = listOnly(
        QStringLiteral("com1baudcombo"),
        {"115200", "57600", "38400", "19200", "9600", "4800", "2400", "1200", "300", "110"}, com1frame);
    com1databitscombo = listOnly(QStringLiteral("com1databitscombo"), {"8", "7", "6", "5", "4"}, com1frame);
    com1paritycombo =
        listOnly(QStringLiteral("com1paritycombo"), {"even", "odd", "none", "mark", "space"}, com1frame);
    com1stopbitscombo = listOnly(QStringLiteral("com1stopbitscombo"), {"1", "1.5", "2"}, com1frame);
    ComPortCombo = listOnly(QStringLiteral("ComPortCombo"), {}, com1frame);
    serial->addRow(QStringLiteral("Baud"), com1baudcombo);
    serial->addRow(QStringLiteral("Data bits"), com1databitscombo);
    serial->addRow(QStringLiteral("Parity"), com1paritycombo);
    serial->addRow(QStringLiteral("Stop Bits"), com1stopbitscombo);
    serial->addRow(QStringLiteral("Com Port"), ComPortCombo);
    UseUSBCheck = new QCheckBox(QStringLiteral("Using USB Port"), com1frame);
    UseUSBCheck->setObjectName(QStringLiteral("UseUSBCheck"));
    serial->addRow(UseUSBCheck);
    USBDelayLabel = new QLabel(QStringLiteral("USB Delay (25msec Default)"), com1frame);
    USBDelayTextBox = new QLineEdit(com1frame);
    USBDelayTextBox->setObjectName(QStringLiteral("USBDelayTextBox"));
    serial->addRow(USBDelayLabel, USBDelayTextBox);
    layout->addWidget(com1frame);

    auto *frame1 = new QGroupBox(QStringLiteral("Server Options"), this);
    auto *roles = new QVBoxLayout(frame1);
    PrimaryServerOption = new QRadioButton(QStringLiteral("Primary Server"), frame1);
    PrimaryServerOption->setObjectName(QStringLiteral("PrimaryServerOption"));
    SecondaryServerOption = new QRadioButton(QStringLiteral("Secondary Server"), frame1);
    SecondaryServerOption->setObjectName(QStringLiteral("SecondaryServerOption"));
    roles->addWidget(PrimaryServerOption);
    roles->addWidget(SecondaryServerOption);
    layout->addWidget(frame1);

    auto *frame2 = new QGroupBox(QStringLiteral("Server Local IP"), this);
    auto *local = new QVBoxLayout(frame2);
    LocalIPCombo = new QComboBox(frame2);
    LocalIPCombo->setObjectName(QStringLiteral("LocalIPCombo"));
    LocalIPCombo->setEditable(true);
    local->addWidget(LocalIPCombo);
    layout->addWidget(frame2);

    exitbutton = new QPushButton(QStringLiteral("Save and Exit"), this);
    exitbutton->setObjectName(QStringLiteral("exitbutton"));
    layout->addWidget(exitbutton);

    connect(exitbutton, &QPushButton::clicked, this, &CommsForm::exitbutton_Click);
    // toggled fires only on a change, which is why Form_Load also sets the delay row's visibility
    // directly.
    connect(UseUSBCheck, &QCheckBox::toggled, this, [this](bool on) {
        USBDelayLabel->setVisible(on);
        USBDelayTextBox->setVisible(on);
    });
    // This fires when editing ends, including on loss of focus, and clamps the delay.
    connect(USBDelayTextBox, &QLineEdit::editingFinished, this, &CommsForm::USBDelayTextBox_LostFocus);
    // The role changes at once in memory; the ports follow when the link is reopened.
    connect(PrimaryServerOption, &QRadioButton::clicked, this, [this] { m_engine->setPrimaryServer(true); });
    connect(SecondaryServerOption, &QRadioButton::clicked, this,
            [this] { m_engine->setPrimaryServer(false); });

    // Runs only after every widget and connection exists: ticking the USB box from the settings
    // fires the toggle handler above.
    Form_Load();
}

CommsForm::~CommsForm()
{
    // The window going away takes the focus from the delay box, which then reports that its
    // editing finished: nothing of that may reach this half-destroyed form.
    USBDelayTextBox->disconnect(this);
}

void CommsForm::fillPorts()
{
    // The live port counts as available without being touched.
    const QString live = m_engine->devicePath();
    // A port counts as available when it resolves to the open device or the probe can open it; the
    // live port is compared first, so it is never probed while in use.
    auto available = [&](const QString &configured) {
        return (!live.isEmpty() && SerialPortPath::resolve(configured) == live) ||
               m_probe->canOpen(configured);
    };
    // Items read "1" to "16"; one the probe cannot open reads, for example, "3 x".
    for (int n = 1; n <= PortCount; ++n) {
        const QString item = QString::number(n);
        ComPortCombo->addItem(available(item) ? item : item + QStringLiteral(" x"));
    }
    // A device path stored in place of a number (a USB adapter by its stable name, the bus
    // simulator's pseudo-terminal) is offered as it stands.
    const QString stored = m_engine->settings().value(Comms, QStringLiteral("ComPort")).trimmed();
    // The stored path is added after the numbered ports, so it is always the last item.
    if (stored.startsWith(QLatin1Char('/')))
        ComPortCombo->addItem(available(stored) ? stored : stored + QStringLiteral(" x"));
}

void CommsForm::selectText(QComboBox *combo, const QString &text)
{
    // The match is exact and case-sensitive. A value not in the list selects the last item, so a
    // stored baud of 14400 shows as 110, and a stored parity of "None" shows as space.
    const int found = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(found >= 0 ? found : combo->count() - 1);
}

void CommsForm::Form_Load()
{
    ServerSettings &s = m_engine->settings();
    fillPorts();
    UseUSBCheck->setChecked(
        NumberText::leadingInt(s.value(Comms, QStringLiteral("useUSB"), QStringLiteral("0"))) == 1);
    USBDelayLabel->setVisible(UseUSBCheck->isChecked());
    USBDelayTextBox->setVisible(UseUSBCheck->isChecked());
    USBDelayTextBox->setText(s.value(Comms, QStringLiteral("USBDelay"), QStringLiteral("25")));

    const QString port = s.value(Comms, QStringLiteral("ComPort")).trimmed();
    const bool firstUse = port.isEmpty();
    if (!firstUse) {
        selectText(com1baudcombo, s.value(Comms, QStringLiteral("Baud")));
        selectText(com1databitscombo, s.value(Comms, QStringLiteral("Databits")));
        selectText(com1paritycombo, s.value(Comms, QStringLiteral("Parity")));
        selectText(com1stopbitscombo, s.value(Comms, QStringLiteral("StopBits")));
        // The default is the last item: the stored-path item when one was added, otherwise port
        // 16.
        int chosen = ComPortCombo->count() - 1;
        for (int i = 0; i < ComPortCombo->count(); ++i) {
            const QString item = ComPortCombo->itemText(i);
            // A path must match the item exactly, with or without the " x" mark. A number matches
            // by its leading integer, so a stored "3" selects "3 x" when port 3 cannot be opened.
            const bool same = port.startsWith(QLatin1Char('/'))
                                  ? item == port || item == port + QStringLiteral(" x")
                                  : NumberText::leadingInt(item) == NumberText::leadingInt(port);
            if (same) {
                chosen = i;
                break;
            }
        }
        ComPortCombo->setCurrentIndex(chosen);
    } else {
        // First use: the usual bus settings, stored at once.
        selectText(com1baudcombo, QStringLiteral("9600"));
        selectText(com1databitscombo, QStringLiteral("8"));
        selectText(com1paritycombo, QStringLiteral("none"));
        selectText(com1stopbitscombo, QStringLiteral("1"));
        // Port 1 is selected, whether or not it is marked.
        ComPortCombo->setCurrentIndex(0);
    }

    // Loopback is always offered first, then each non-loopback IPv4 address of the machine.
    LocalIPCombo->addItem(QStringLiteral("127.0.0.1"));
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            LocalIPCombo->addItem(a.toString());
    }
    const QString localIp = s.value(Comms, QStringLiteral("LocalIP")).trimmed();
    // With no stored address, the box shows the engine's own address.
    LocalIPCombo->setEditText(localIp.isEmpty() ? m_engine->ipAddress() : localIp);

    const QString primary = s.value(ServerType, QStringLiteral("Primary")).trimmed();
    // An empty value, or "true" in any case, means primary; any other text means secondary.
    const bool isPrimary =
        primary.isEmpty() || primary.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    (isPrimary ? PrimaryServerOption : SecondaryServerOption)->setChecked(true);
    // Checking a radio button from code emits no clicked signal, so the engine's role is set here.
    m_engine->setPrimaryServer(isPrimary);
    // First use: the usual bus settings are stored at once, with the address and role the file
    // already holds (stored only now that the boxes show them).
    if (firstUse)
        SaveCommsSettings();
}

bool CommsForm::SaveCommsSettings()
{
    ServerSettings &s = m_engine->settings();
    // These three values are stored before the port check, so they are kept even when the port is
    // refused.
    s.setValue(Comms, QStringLiteral("useUSB"),
               UseUSBCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    s.setValue(Comms, QStringLiteral("USBDelay"), USBDelayTextBox->text());
    s.setValue(Comms, QStringLiteral("LocalIP"), LocalIPCombo->currentText().trimmed());
    bool stored = false;
    // With nothing selected, or with a port marked unavailable, the stored port, line settings and
    // role stay as they were.
    if (ComPortCombo->currentIndex() < 0) {
        ServerMessageBox::show(this, QMessageBox::Critical, QStringLiteral("You need to select a com port"));
    } else if (ComPortCombo->currentText().endsWith(QStringLiteral(" x"))) {
        ServerMessageBox::show(
            this, QMessageBox::Information,
            QStringLiteral("This com port does not appear to be available for use.\n"
                           "(com ports not available are marked with an 'x' alongside them)"));
    } else {
        s.setValue(Comms, QStringLiteral("ComPort"), ComPortCombo->currentText());
        s.setValue(Comms, QStringLiteral("Baud"), com1baudcombo->currentText());
        s.setValue(Comms, QStringLiteral("Databits"), com1databitscombo->currentText());
        s.setValue(Comms, QStringLiteral("Parity"), com1paritycombo->currentText());
        s.setValue(Comms, QStringLiteral("StopBits"), com1stopbitscombo->currentText());
        const bool primary = PrimaryServerOption->isChecked();
        // A role that reads the same stays as written ("true", or empty for primary).
        if (!s.contains(ServerType, QStringLiteral("Primary")) || s.comms().primary != primary)
            s.setValue(ServerType, QStringLiteral("Primary"), primary ? QStringLiteral("True") : QStringLiteral("False"));
        // The Secondary flag is written every time as the opposite of the role.
        s.setFlag(ServerType, QStringLiteral("Secondary"), !primary);
        stored = true;
    }
    // The settings are written out whether or not the port was accepted.
    s.sync();
    return stored;
}

void CommsForm::exitbutton_Click()
{
    // The result is ignored: saved is emitted even when the port was refused.
    SaveCommsSettings();
    accept();
    emit saved();
    close();
}

void CommsForm::USBDelayTextBox_LostFocus()
{
    // Values above 99 become 99 and values below 5 become 5; between them the text stays as typed.
    // So "30" stays, "150" becomes 99 and "2" becomes 5.
    const double value = NumberText::leadingNumber(USBDelayTextBox->text());
    if (value > 99)
        USBDelayTextBox->setText(QStringLiteral("99"));
    else if (value < 5)
        USBDelayTextBox->setText(QStringLiteral("5"));
}
