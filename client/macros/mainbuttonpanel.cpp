/*
 * Draws the 24 buttons of the MainButtons model at fixed places computed from their number, and
 * redraws one button whenever the model emits changed for it. Clicks and right clicks leave as the
 * panel's signals, carrying the button number. The panel itself catches a right click on the empty
 * place of a hidden button that is in use. The size hint covers only the columns that hold buttons
 * in use.
 */
#include "mainbuttonpanel.h"

#include "mainbuttons.h"

#include <QMouseEvent>
#include <QPushButton>

MainButtonPanel::MainButtonPanel(MainButtons &buttons, QWidget *parent) : QWidget(parent), m_model(buttons)
{
    setObjectName(QStringLiteral("MainButtonPanel"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (int n = 1; n <= Count; ++n) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Command1_%1").arg(n));
        button->setGeometry(place(n));
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QPushButton::clicked, this, [this, n] { emit clicked(n); });
        connect(button, &QWidget::customContextMenuRequested, this, [this, n] { emit rightClicked(n); });
        m_buttons[std::size_t(n - 1)] = button;
        showButton(n);
    }
    connect(&m_model, &MainButtons::changed, this, &MainButtonPanel::showButton);
}

QSize MainButtonPanel::sizeHint() const
{
    QRect used = place(1);
    for (int n = 1; n <= Count; ++n) {
        if (m_model.button(n).inUse)
            used |= place(n);
    }
    // The hint is the union of place(1) and every in-use place, plus an 8-pixel margin: with all
    // 24 in use the last place is at x 440, y 208, 136 by 33, so the hint is 583 by 248.
    return QSize(used.right() + 8, used.bottom() + 8);
}

QSize MainButtonPanel::minimumSizeHint() const
{
    return sizeHint();
}

QRect MainButtonPanel::place(int n)
{
    // In twips: columns 2160 apart, rows 600 apart, 15 twips to a pixel.
    const int column = (n - 1) / 6;
    const int row = (n - 1) % 6;
    // Button 8 is column 1, row 1: x = (120 + 2160) / 15 = 152, y = (120 + 600) / 15 = 48, 136 by
    // 33 pixels.
    return QRect((120 + column * 2160) / 15, (120 + row * 600) / 15, 2040 / 15, 495 / 15);
}

void MainButtonPanel::showButton(int n)
{
    QPushButton *button = Command1(n);
    const MainButtons::Button &state = m_model.button(n);
    button->setText(state.label);
    // The palette starts from the panel's own each time, so an invalid colour returns the button
    // to the standard colour.
    QPalette palette = this->palette();
    if (state.colour.isValid())
        palette.setColor(QPalette::Button, state.colour);
    button->setPalette(palette);
    button->setVisible(m_model.isShown(n));
    // Visibility and use both change the size hint, so the layout is told to query it again.
    updateGeometry();
}

void MainButtonPanel::mousePressEvent(QMouseEvent *event)
{
    // The empty place of a hidden button in use still takes the right click.
    if (event->button() == Qt::RightButton) {
        for (int n = 1; n <= Count; ++n) {
            // A hidden button gets no mouse events, so the press reaches the panel; visible
            // buttons raise rightClicked through their own context-menu request.
            if (m_model.button(n).inUse && place(n).contains(event->position().toPoint())) {
                emit rightClicked(n);
                return;
            }
        }
    }
    QWidget::mousePressEvent(event);
}
