/*
 * Builds the About dialog: the light bulb at 64 pixels beside the program name and build label,
 * above a single OK button that accepts the dialog.
 */
#include "panelaboutform.h"

#include "panelpictures.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PanelAboutForm::PanelAboutForm(QWidget *parent)
    : QDialog(parent), BuildLabel(new QLabel(QStringLiteral("Build %1").arg(VANTOREL_VERSION_BUILD), this))
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    BuildLabel->setObjectName(QStringLiteral("BuildLabel"));
    auto *picture = new QLabel(this);
    picture->setPixmap(PanelPictures::lightBulbPixmap(64));
    auto *name = new QLabel(QStringLiteral("<b>Beamtile</b><br>The light panel of the Vantorel suite"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    auto *texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(BuildLabel);
    // Stretch factor 1 gives the text column all the width the picture does not need.
    top->addLayout(texts, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}
