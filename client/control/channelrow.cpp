/*
 * Builds one channel row in a horizontal layout. The slider and the "Don't Care" label share one
 * stacked cell. The slider holds the level: its valueChanged repaints through showLevel and emits
 * levelChanged, and a typed percentage reaches it through setValue. showReported switches the
 * stack page. isDontCare reads which page is current, so showLevel blanks the percentage box while
 * "Don't Care" is showing.
 */
#include "channelrow.h"

#include "numbertext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedLayout>

namespace {
// The bulb's side in pixels; the stylesheet's radius of half this makes the square label round.
constexpr int BulbSize = 14;
} // namespace

// LevelScroll and DontCareLabel get no parent here. Adding them to the stacked layout gives them
// sliderCell as parent.
ChannelRow::ChannelRow(int channel, const QString &name, QWidget *parent)
    : QWidget(parent), ChannelNumberLabel(new QLabel(QString::number(channel), this)),
      ChannelDescTextBox(new QLineEdit(name, this)), LevelScroll(new QSlider(Qt::Horizontal)),
      DontCareLabel(new QLabel(DontCareText)), PercentLabel(new QLabel(QStringLiteral("%"), this)),
      LevelPercentageTextBox(new QLineEdit(QStringLiteral("0"), this)), lightbulb(new QLabel(this)),
      QueryChannelLabel(new QLabel(QStringLiteral("?"), this)), m_channel(channel)
{
    setObjectName(QStringLiteral("ChannelRow_%1").arg(channel));
    ChannelNumberLabel->setFixedWidth(30);
    ChannelNumberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ChannelDescTextBox->setFixedWidth(150);
    ChannelDescTextBox->setObjectName(QStringLiteral("ChannelDescTextBox"));
    ChannelDescTextBox->setCursorPosition(0); // a long name shows its start, not its end
    LevelScroll->setRange(0, 100);
    LevelScroll->setObjectName(QStringLiteral("LevelScroll"));
    DontCareLabel->setObjectName(QStringLiteral("DontCareLabel"));
    LevelPercentageTextBox->setFixedWidth(40);
    LevelPercentageTextBox->setObjectName(QStringLiteral("LevelPercentageTextBox"));
    lightbulb->setFixedSize(BulbSize, BulbSize);
    QueryChannelLabel->setFixedWidth(12);
    QueryChannelLabel->setObjectName(QStringLiteral("QueryChannelLabel"));
    QueryChannelLabel->setVisible(false);

    auto *sliderCell = new QWidget(this);
    sliderCell->setMinimumWidth(220);
    // The first widget added becomes the current page, so a new row shows the slider and is not
    // "Don't Care".
    m_sliderStack = new QStackedLayout(sliderCell);
    m_sliderStack->setContentsMargins(0, 0, 0, 0);
    m_sliderStack->addWidget(LevelScroll);
    m_sliderStack->addWidget(DontCareLabel);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->addWidget(ChannelNumberLabel);
    row->addWidget(ChannelDescTextBox);
    row->addWidget(sliderCell, 1);
    row->addWidget(LevelPercentageTextBox);
    row->addWidget(PercentLabel);
    row->addWidget(lightbulb);
    row->addWidget(QueryChannelLabel);
    // Paints a black bulb and "0" at once, because setting the range leaves the value at 0 without
    // emitting valueChanged.
    showLevel(0);

    // setValue from code emits this too, so the editor hears levels it sets itself.
    connect(LevelScroll, &QSlider::valueChanged, this, [this](int v) {
        showLevel(v);
        emit levelChanged(m_channel, v);
    });
    connect(LevelScroll, &QSlider::sliderPressed, this, [this] { emit sliderHeld(m_channel); });
    connect(LevelScroll, &QSlider::sliderReleased, this, [this] { emit sliderLetGo(m_channel); });
    connect(LevelPercentageTextBox, &QLineEdit::returnPressed, this, &ChannelRow::percentEntered);
    connect(ChannelDescTextBox, &QLineEdit::editingFinished, this,
            [this] { emit nameEdited(m_channel, ChannelDescTextBox->text()); });
}

QColor ChannelRow::bulbColour(int percent)
{
    // Maps 0..100 % onto 100..255 of red and green, with integer division, and forces 0 % to
    // black. For example, 1 % gives 101, 50 % gives 177 and 100 % gives 255.
    int h = percent * 155 / 100 + 100;
    if (h == 100)
        h = 0;
    return QColor(h, h, 0);
}

void ChannelRow::showLevel(int percent)
{
    // A channel whose levels can not be set shows no level at all, whatever its slider holds.
    if (isDontCare()) {
        LevelPercentageTextBox->clear();
        return;
    }
    lightbulb->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid #606060; border-radius: %2px;")
            .arg(bulbColour(percent).name())
            .arg(BulbSize / 2));
    LevelPercentageTextBox->setText(QString::number(percent));
}

void ChannelRow::percentEntered()
{
    // A typed value outside 0..100 goes to the nearest end of the slider.
    LevelScroll->setValue(qBound(0, NumberText::leadingInt(LevelPercentageTextBox->text()), 100));
    // setValue emits valueChanged only when the value changes. This call rewrites the box anyway:
    // typing "120" while the slider sits at 100 puts "100" back in the box.
    showLevel(LevelScroll->value());
}

void ChannelRow::setAsking()
{
    // The "?" stays until a non-zero report hides it; a report of 0 leaves it showing.
    QueryChannelLabel->setVisible(true);
    lightbulb->setVisible(false);
}

void ChannelRow::showReported(int level)
{
    const bool dontCare = level == 0;
    // The cast gives the conditional a common pointer type.
    m_sliderStack->setCurrentWidget(dontCare ? static_cast<QWidget *>(DontCareLabel) : LevelScroll);
    LevelPercentageTextBox->setEnabled(!dontCare);
    lightbulb->setVisible(!dontCare);
    if (!dontCare)
        QueryChannelLabel->setVisible(false);
    // Shows the slider's current value, which the caller sets before a non-zero report.
    showLevel(LevelScroll->value());
}

bool ChannelRow::isDontCare() const
{
    return m_sliderStack->currentWidget() == DontCareLabel;
}
