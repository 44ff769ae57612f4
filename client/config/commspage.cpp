/*
 * Builds the Comms page from two frames, serial and network, whose option buttons form one
 * exclusive choice; choosing one enables its frame's boxes and disables the other frame's. load
 * fills the port and address lists and shows a stored CommsSettings, keeping a copy that edited
 * starts from when it reads the boxes back. Only the release rate touches ClientSettings directly:
 * its box writes releaseRate on each change and, when left, clamps the text and emits the
 * interval. Leaving a server box with a failing address emits invalidServerAddress for the dialog
 * to report.
 */
#include "commspage.h"

#include "clientsettings.h"
#include "ipquad.h"
#include "namedwidget.h"
#include "settingranges.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Makes a named combo box holding the given items in their order, with the first item as the
// current row.
QComboBox *list(const QString &name, const QStringList &items)
{
    auto *box = named(new QComboBox, name);
    box->addItems(items);
    return box;
}

// A disabled box of the page shows the grey of the original dialog.
void greyWhenDisabled(QWidget *widget)
{
    QPalette palette = widget->palette();
    // Only the Disabled colour group changes, so enabled boxes keep the style's own base colour.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    widget->setPalette(palette);
}

} // namespace

// The widgets are created in the initialiser list, so they already have their object names when
// the layouts below place them.
CommsPage::CommsPage(ClientSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings),
      ComOption(named(new QRadioButton(QStringLiteral("Serial Communications (Serial Port or USB)")),
                      QStringLiteral("ComOption"))),
      TCPOption(named(new QRadioButton(QStringLiteral("use TCP/IP comms (with Vantorel Server)")),
                      QStringLiteral("TCPOption"))),
      ComPortCombo(named(new QComboBox, QStringLiteral("ComPortCombo"))),
      com1baudcombo(list(QStringLiteral("com1baudcombo"), CommsSettings::BaudRates)),
      com1databitscombo(list(QStringLiteral("com1databitscombo"), CommsSettings::DataBits)),
      com1paritycombo(list(QStringLiteral("com1paritycombo"), CommsSettings::Parities)),
      com1stopbitscombo(list(QStringLiteral("com1stopbitscombo"), CommsSettings::StopBits)),
      USBCheck(named(new QCheckBox(QStringLiteral("Use USB delay")), QStringLiteral("USBCheck"))),
      USBDelayTextBox(named(new QLineEdit, QStringLiteral("USBDelayTextBox"))),
      ReleaserateTextBox(named(new QLineEdit, QStringLiteral("ReleaserateTextBox"))),
      servernametextbox(named(new QLineEdit, QStringLiteral("servernametextbox"))),
      SecondaryServerNameTextbox(named(new QLineEdit, QStringLiteral("SecondaryServerNameTextbox"))),
      LocalIPCombo(named(new QComboBox, QStringLiteral("LocalIPCombo")))
{
    // A port may also be named by its device path (a USB adapter, the bus simulator).
    ComPortCombo->setEditable(true);
    ComPortCombo->setMinimumWidth(200);
    ComPortCombo->setToolTip(
        QStringLiteral("A port number, or the path of a serial device such as /dev/ttyUSB0"));
    LocalIPCombo->setEditable(true);
    ReleaserateTextBox->setToolTip(
        QStringLiteral("Determines the speed/interval that messages are released onto the network"));
    for (QLineEdit *box : {USBDelayTextBox, ReleaserateTextBox})
        box->setMaximumWidth(60);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ComPortCombo, com1baudcombo, com1databitscombo, com1paritycombo,
                                          com1stopbitscombo, USBDelayTextBox, ReleaserateTextBox,
                                          servernametextbox, SecondaryServerNameTextbox, LocalIPCombo})
        greyWhenDisabled(w);

    auto *serial = new QGroupBox(this);
    auto *s = new QGridLayout(serial);
    s->addWidget(ComOption, 0, 0, 1, 4);
    const std::pair<QString, QWidget *> rows[] = {{QStringLiteral("Com Port"), ComPortCombo},
                                                  {QStringLiteral("Baud"), com1baudcombo},
                                                  {QStringLiteral("Data bits"), com1databitscombo},
                                                  {QStringLiteral("Parity"), com1paritycombo},
                                                  {QStringLiteral("Stop Bits"), com1stopbitscombo}};
    // row counts on from 1: the five line rows take rows 1 to 5, the USB row takes row 6 and the
    // release rate row takes row 7.
    int row = 1;
    for (const auto &[caption, widget] : rows) {
        s->addWidget(new QLabel(caption, serial), row, 0);
        s->addWidget(widget, row++, 1);
    }
    s->addWidget(USBCheck, row, 0);
    s->addWidget(USBDelayTextBox, row, 1);
    s->addWidget(new QLabel(QStringLiteral("msec (1-100  suggested 25)"), serial), row++, 2);
    s->addWidget(new QLabel(QStringLiteral("Message Release Rate"), serial), row, 0);
    s->addWidget(ReleaserateTextBox, row, 1);
    s->addWidget(new QLabel(QStringLiteral("msec (50-300  suggested 80)"), serial), row, 2);
    // Column 3 takes the spare width, so the boxes and the hints keep their natural sizes.
    s->setColumnStretch(3, 1);

    auto *network = new QGroupBox(this);
    auto *n = new QGridLayout(network);
    n->addWidget(TCPOption, 0, 0, 1, 3);
    n->addWidget(new QLabel(QStringLiteral("Primary Server IP Address"), network), 1, 0);
    n->addWidget(servernametextbox, 1, 1);
    n->addWidget(new QLabel(QStringLiteral("Secondary Server IP Address"), network), 2, 0);
    n->addWidget(SecondaryServerNameTextbox, 2, 1);
    n->addWidget(new QLabel(QStringLiteral("(optional)"), network), 2, 2);
    n->addWidget(new QLabel(QStringLiteral("Local IP Address (this machine)"), network), 3, 0);
    n->addWidget(LocalIPCombo, 3, 1);
    n->setColumnStretch(3, 1);

    // The two choices sit in different frames: one group makes them one exclusive choice.
    auto *link = new QButtonGroup(this);
    link->setExclusive(true);
    link->addButton(ComOption);
    link->addButton(TCPOption);

    auto *page = new QVBoxLayout(this);
    page->addWidget(serial);
    page->addWidget(network);
    page->addStretch(1);

    // Only the button being switched on acts and its partner's toggled(false) is ignored, so each
    // change of link runs exactly one of the two enable routines.
    connect(ComOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ComOption_Click();
    });
    connect(TCPOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            TCPOption_Click();
    });
    // USBCheck_Click reads both the check state and whether the box is enabled.
    connect(USBCheck, &QCheckBox::toggled, this, &CommsPage::USBCheck_Click);
    // Each keystroke writes the text into the shared settings as it stands; clamping waits until
    // the box is left.
    connect(ReleaserateTextBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_settings.releaseRate = text;
        emit settingsEdited();
    });
    connect(ReleaserateTextBox, &QLineEdit::editingFinished, this, &CommsPage::ReleaserateTextBox_LostFocus);
    // editingFinished comes on Return or when the box loses the focus, so the address check runs
    // then and not on each keystroke.
    connect(servernametextbox, &QLineEdit::editingFinished, this,
            [this] { serverBoxLeft(servernametextbox); });
    connect(SecondaryServerNameTextbox, &QLineEdit::editingFinished, this,
            [this] { serverBoxLeft(SecondaryServerNameTextbox); });
}

void CommsPage::setModeChoiceEnabled(bool enabled)
{
    ComOption->setEnabled(enabled);
    TCPOption->setEnabled(enabled);
}

void CommsPage::selectText(QComboBox *list, const QString &text)
{
    // The first row of that text, else the last row.
    const int index = list->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // Example: a stored baud of 14400 is not in the list, so the last row, 110, is shown; an empty
    // list gets index -1, which means no row is selected.
    list->setCurrentIndex(index >= 0 ? index : list->count() - 1);
}

void CommsPage::load(const CommsSettings &comms, const QStringList &localAddresses,
                     const QList<SerialPortProbe::Port> &ports)
{
    // The copy holds the loaded row for edited, which starts from it.
    m_loaded = comms;
    ComPortCombo->clear();
    for (const SerialPortProbe::Port &port : ports) {
        ComPortCombo->addItem(port.text());
        const QString tip = port.device.isEmpty() ? QStringLiteral("no device")
                                                  : port.device + QLatin1Char(' ') + port.description;
        ComPortCombo->setItemData(ComPortCombo->count() - 1, tip.trimmed(), Qt::ToolTipRole);
    }
    LocalIPCombo->clear();
    LocalIPCombo->addItem(QStringLiteral("127.0.0.1"));
    LocalIPCombo->addItems(localAddresses);

    if (comms.useTcp)
        TCPOption->setChecked(true);
    else
        ComOption->setChecked(true);

    const QString port = CommsSettings::storedPort(comms.comport);
    // A device path gives 0 here so that it falls through to the edit text; a number picks its
    // row, so port 3 selects index 2 when at least 3 ports were probed.
    const int number = port.startsWith(QLatin1Char('/')) ? 0 : port.toInt();
    if (number >= 1 && number <= ComPortCombo->count()) {
        ComPortCombo->setCurrentIndex(number - 1);
    } else {
        // A number out of range, such as 20 with 16 probed ports, leaves no row chosen and the
        // edit text empty.
        ComPortCombo->setCurrentIndex(-1);
        ComPortCombo->setEditText(port.startsWith(QLatin1Char('/')) ? port : QString());
    }

    USBCheck->setChecked(comms.usb);
    // Called directly because setChecked emits toggled only on a change; this sets the delay box
    // correctly even when the check already had the stored state.
    USBCheck_Click();
    USBDelayTextBox->setText(comms.usbDelay);
    selectText(com1baudcombo, comms.baud);
    selectText(com1databitscombo, comms.dataBits);
    selectText(com1paritycombo, comms.parity);
    selectText(com1stopbitscombo, comms.stopBits);

    // The local address comes from the per-user store, not from the Comms row; when none is
    // stored, the first IPv4 address that is not a loopback one stands in.
    LocalIPCombo->setEditText(CommsSettings::localIp());
    if (LocalIPCombo->currentText().isEmpty())
        LocalIPCombo->setEditText(CommsSettings::defaultLocalAddress());
    servernametextbox->setText(comms.hostname);
    SecondaryServerNameTextbox->setText(comms.secondaryHostname);

    // Blocked so that writing the stored rate into its box neither writes it back into the
    // settings nor emits settingsEdited during a load.
    const QSignalBlocker quiet(ReleaserateTextBox);
    ReleaserateTextBox->setText(m_settings.releaseRate);
}

CommsSettings CommsPage::edited() const
{
    // Copies the loaded row and then overwrites each field from its box. The port text goes in raw
    // and storedPort cleans it when it is saved, while the server names are trimmed here.
    CommsSettings comms = m_loaded;
    comms.useTcp = TCPOption->isChecked();
    comms.comport = ComPortCombo->currentText();
    comms.baud = com1baudcombo->currentText();
    comms.dataBits = com1databitscombo->currentText();
    comms.parity = com1paritycombo->currentText();
    comms.stopBits = com1stopbitscombo->currentText();
    comms.usb = USBCheck->isChecked();
    comms.usbDelay = USBDelayTextBox->text();
    comms.hostname = servernametextbox->text().trimmed();
    comms.secondaryHostname = SecondaryServerNameTextbox->text().trimmed();
    return comms;
}

QString CommsPage::localIp() const
{
    return LocalIPCombo->currentText().trimmed();
}

void CommsPage::ComOption_Click()
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{servernametextbox, SecondaryServerNameTextbox, LocalIPCombo})
        w->setEnabled(false);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ComPortCombo, com1baudcombo, com1databitscombo, com1paritycombo,
                                          com1stopbitscombo, ReleaserateTextBox, USBCheck})
        w->setEnabled(true);
    // The delay box is enabled only while USB is ticked; this runs after USBCheck has been enabled
    // above.
    USBDelayTextBox->setEnabled(USBCheck->isChecked());
}

void CommsPage::TCPOption_Click()
{
    // The serial port stays open: the link changes only when the dialog's OK has stored it.
    for (QWidget *w :
         std::initializer_list<QWidget *>{servernametextbox, SecondaryServerNameTextbox, LocalIPCombo})
        w->setEnabled(true);
    // Network mode disables every serial box, the USB check and delay included, so USBCheck_Click
    // then keeps the delay box disabled.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ComPortCombo, com1baudcombo, com1databitscombo, com1paritycombo,
                                          com1stopbitscombo, ReleaserateTextBox, USBDelayTextBox, USBCheck})
        w->setEnabled(false);
}

void CommsPage::USBCheck_Click()
{
    // Both are needed: in network mode a ticked USB box is disabled, and its delay box must stay
    // disabled too.
    USBDelayTextBox->setEnabled(USBCheck->isChecked() && USBCheck->isEnabled());
}

void CommsPage::ReleaserateTextBox_LostFocus()
{
    // SettingRanges::releaseRate gives the text held in range. Only a differing result is written
    // back, and that runs the textChanged handler, which updates the settings.
    const QString clamped = SettingRanges::releaseRate(ReleaserateTextBox->text());
    if (clamped != ReleaserateTextBox->text())
        ReleaserateTextBox->setText(clamped);
    // Emitted on every leave, changed or not, as the millisecond interval SettingRanges derives
    // from the clamped text.
    emit releaseRateChanged(SettingRanges::releaseRateInterval(clamped));
}

void CommsPage::serverBoxLeft(QLineEdit *box)
{
    const QString text = box->text().trimmed();
    // An empty box passes because the secondary server is optional; the text is trimmed before the
    // check.
    if (!text.isEmpty() && !IpQuad::check(text).valid)
        emit invalidServerAddress(text);
}
