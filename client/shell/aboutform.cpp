/*
 * Builds the About dialog with the logo, the program name and version, an OK button, and a
 * fixed-size credits area whose picture scrolls upwards. The credits position is kept in twips
 * (m_topTwips) and converted to pixels only when Picture1 is moved. The timer started by the
 * constructor calls Timer1_Timer every 10 ms, which lowers the position and wraps it back to
 * RestartTop once the picture has left the area. done stops that timer before the dialog finishes.
 */
#include "aboutform.h"

#include "drawnpictures.h"
#include "programversion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Positions are held in twips and turned into pixels by integer division, e.g. RestartTop 6500 /
// 15 gives a credits area 433 pixels high.
constexpr int TwipsPerPixel = 15;

// Lines starting with '*' become bold headings once DrawnPictures::credits strips the star; each
// empty string leaves one blank row.
QStringList creditLines()
{
    return {QStringLiteral("*Vantorel"),
            QStringLiteral("Lighting control for facility staff"),
            QString(),
            QStringLiteral("*The client"),
            QStringLiteral("Monitor, macros, schedules,"),
            QStringLiteral("plan view and configuration"),
            QString(),
            QStringLiteral("*Around it"),
            QStringLiteral("taskloom  -  macro execution server"),
            QStringLiteral("vantorelserver  -  network server"),
            QStringLiteral("beamtile  -  light panel"),
            QStringLiteral("watchdog  -  restarts a hung PC"),
            QStringLiteral("sunrise  -  sunrise and sunset"),
            QString(),
            QStringLiteral("*Built with"),
            QStringLiteral("C++20 and Qt %1").arg(QString::fromLatin1(qVersion())),
            QStringLiteral("SQLite"),
            QString(),
            QStringLiteral("*Thanks"),
            QStringLiteral("to everyone who keeps"),
            QStringLiteral("the lights on in our buildings")};
}
} // namespace

// Picture1 is a child of m_creditsArea rather than of the dialog, so moving it is clipped to that
// area and a negative top hides its upper part.
AboutForm::AboutForm(QWidget *parent)
    : QDialog(parent), versionlabel(new QLabel(this)), Image1(new QLabel(this)),
      m_creditsArea(new QWidget(this)), Picture1(new QLabel(m_creditsArea))
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    // The dialog deletes itself when closed, so a caller must not use its pointer after closing
    // it.
    setAttribute(Qt::WA_DeleteOnClose);

    Image1->setPixmap(DrawnPictures::logo(96));
    versionlabel->setObjectName(QStringLiteral("versionlabel"));
    versionlabel->setText(ProgramVersion::text());
    auto *name = new QLabel(QStringLiteral("Vantorel"), this);
    QFont big = name->font();
    big.setPointSize(20);
    big.setBold(true);
    name->setFont(big);

    const int creditsWidth = 300;
    // The area is exactly as tall as RestartTop in pixels, so a picture restarted at RestartTop
    // sits just below its bottom edge.
    m_creditsArea->setFixedSize(creditsWidth, RestartTop / TwipsPerPixel);
    m_creditsArea->setAutoFillBackground(true);
    QPalette paper = m_creditsArea->palette();
    paper.setColor(QPalette::Window, QColor(0xfb, 0xf8, 0xef));
    m_creditsArea->setPalette(paper);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(DrawnPictures::credits(creditsWidth, creditLines()));
    // Sizes the label to the drawn pixmap; creditsHeight is derived from this size.
    Picture1->adjustSize();
    // 6500 / 3 = 2166 twips, which puts the picture 144 pixels below the area's top.
    setCreditsTop(RestartTop / 3); // the design position: a third of the way down

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *left = new QVBoxLayout;
    left->addWidget(Image1, 0, Qt::AlignHCenter);
    left->addWidget(name, 0, Qt::AlignHCenter);
    left->addWidget(versionlabel, 0, Qt::AlignHCenter);
    left->addStretch(1);
    left->addWidget(ok);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(m_creditsArea);

    // At 5 twips per 10 ms tick the picture moves 500 twips a second, one pixel every third tick.
    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, &AboutForm::Timer1_Timer);
    Timer1.start();
}

AboutForm::~AboutForm() = default;

QString AboutForm::versionText() const
{
    return versionlabel->text();
}

int AboutForm::creditsHeight() const
{
    // Converted back to twips, so the height is always a multiple of 15.
    return Picture1->height() * TwipsPerPixel;
}

void AboutForm::setCreditsTop(int twips)
{
    m_topTwips = twips;
    // The division truncates toward zero, so top values from -14 to 14 twips all place the picture
    // at pixel 0.
    Picture1->move(0, twips / TwipsPerPixel);
}

void AboutForm::Timer1_Timer()
{
    int top = m_topTwips - 5;
    // Wraps only once the bottom edge is above the area: a 600-pixel picture is 9000 twips high,
    // so the wrap comes when top drops below -9000.
    if (top < -creditsHeight())
        top = RestartTop;
    setCreditsTop(top);
}

void AboutForm::done(int result)
{
    // Stopping first means isScrolling reports false as soon as the dialog is accepted or
    // rejected.
    Timer1.stop();
    QDialog::done(result);
}
