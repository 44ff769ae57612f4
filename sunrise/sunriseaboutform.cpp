/*
 * Shows the library's About window as one reusable instance: showAbout keeps a guarded pointer to
 * the open form, creates the form on the first call and only raises it on later ones, and the form
 * deletes itself when closed, which empties that pointer. The form paints its own icon and shows
 * it beside the credits on a fixed-size dark panel.
 */
#include "sunriseaboutform.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {
// QPointer turns null once the WA_DeleteOnClose form is destroyed, so the next showAbout builds a
// fresh window.
QPointer<SunriseAboutForm> openForm;
} // namespace

void SunriseAboutForm::showAbout()
{
    // Widgets need a QApplication; under a bare QCoreApplication, or with no application at all,
    // the call ends here.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!openForm)
        openForm = new SunriseAboutForm;
    openForm->show();
    openForm->raise();
    openForm->activateWindow();
}

QPixmap SunriseAboutForm::icon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 190, 40));
    // The sun disc is centred at y 20, so the band drawn next from y 20 downwards hides its lower
    // half.
    painter.drawEllipse(QPointF(16, 20), 10, 10);
    painter.setBrush(QColor(30, 60, 120));
    painter.drawRect(0, 20, 32, 12);
    return pixmap;
}

SunriseAboutForm::SunriseAboutForm()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About"));
    // Integer division gives a fixed window of 329 by 131 pixels.
    setFixedSize(4935 / 15, 1965 / 15);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(20, 40, 90));
    background.setColor(QPalette::WindowText, Qt::white);
    setPalette(background);

    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(icon());
    auto *credits =
        new QLabel(QStringLiteral("Sunrise, the sunrise and sunset library of Vantorel\n"
                                  "Solar formulas after NOAA: https://gml.noaa.gov/grad/solcalc/\n"
                                  "Contact: support@vantorel.example"));
    credits->setAlignment(Qt::AlignCenter);
    credits->setWordWrap(true);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(iconLabel, 0, Qt::AlignTop);
    layout->addWidget(credits, 1);
}
