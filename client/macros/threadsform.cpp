/*
 * Shows a fixed window with one row per macro slot: a number, a label with the slot's name and an
 * X button that cancels that slot, plus a Cancel All button. The labels follow
 * MacroSlots::nameChanged. Closing from the title bar only hides the window.
 */
#include "threadsform.h"

#include "macroruntime.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

const QString ThreadsForm::Caption = QStringLiteral("Macros Running");

namespace {
// Positions are given in twips; 15 twips to a pixel.
QRect twips(int left, int top, int width, int height)
{
    // Integer division truncates. For example, twips(600, 720, 2895, 255) gives a rectangle at
    // (40, 48) of size 193 by 17.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}
} // namespace

ThreadsForm::ThreadsForm(MacroRuntime &runtime, QWidget *parent)
    : QWidget(parent, Qt::Window), m_runtime(runtime),
      CancelAllButton(new QPushButton(QStringLiteral("Cancel All"), this))
{
    setObjectName(QStringLiteral("ThreadsForm"));
    setWindowTitle(Caption);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    setFont(font);

    const MacroSlots &macroSlots = runtime.macroSlots();
    // Slots are numbered from 1, while the widget arrays are indexed from 0, hence k - 1.
    for (int k = 1; k <= Rows; ++k) {
        auto *number = new QLabel(QString::number(k), this);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Each row sits 240 twips (16 pixels) below the one before, starting one row down.
        number->setGeometry(twips(120, 240 * k, 375, 255));

        auto *label = new QLabel(macroSlots.name(k), this);
        label->setObjectName(QStringLiteral("ThreadLabel_%1").arg(k));
        label->setFrameShape(QFrame::Box);
        label->setBackgroundRole(QPalette::Base);
        label->setForegroundRole(QPalette::Text);
        label->setAutoFillBackground(true);
        label->setGeometry(twips(600, 240 * k, 2895, 255));
        m_threadLabels[std::size_t(k - 1)] = label;

        auto *cancel = new QPushButton(QStringLiteral("X"), this);
        cancel->setObjectName(QStringLiteral("CancelThreadButton_%1").arg(k));
        cancel->setGeometry(twips(3600, 240 * k, 255, 255));
        // k is captured by value, so each button cancels its own slot.
        connect(cancel, &QPushButton::clicked, this, [this, k] { CancelThreadButton_Click(k); });
        m_cancelButtons[std::size_t(k - 1)] = cancel;
    }
    CancelAllButton->setObjectName(QStringLiteral("CancelAllButton"));
    CancelAllButton->setGeometry(twips(600, 7560, 1935, 255));
    connect(CancelAllButton, &QPushButton::clicked, this, &ThreadsForm::CancelAllButton_Click);

    connect(&macroSlots, &MacroSlots::nameChanged, this,
            [this](int k, const QString &name) { ThreadLabel(k)->setText(name); });
    // 4080 by 8160 twips gives a fixed 272 by 544 pixel window.
    setFixedSize(twips(0, 0, 4080, 8160).size());
}

void ThreadsForm::CancelThreadButton_Click(int k)
{
    m_runtime.cancelSlot(k);
}

void ThreadsForm::CancelAllButton_Click()
{
    m_runtime.CancelAllMacros();
}

void ThreadsForm::closeEvent(QCloseEvent *event)
{
    // The title bar's close box hides the window; the program's own close goes ahead.
    if (event->spontaneous()) {
        event->ignore();
        hide();
        return;
    }
    QWidget::closeEvent(event);
}
