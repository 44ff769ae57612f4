/*
 * Builds a frame of check boxes laid out column by column and keeps each box with its getter, so
 * load can refresh them all. Every toggle goes to the box's setter, and then edited is emitted.
 */
#include "checkspage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

ChecksPage::ChecksPage(const QString &frameCaption, int rowsPerColumn, QWidget *parent)
    : QWidget(parent), m_frame(new QGroupBox(frameCaption, this)), m_grid(new QGridLayout),
      m_frameLayout(new QVBoxLayout(m_frame)), m_rowsPerColumn(rowsPerColumn)
{
    m_frameLayout->addLayout(m_grid);
    auto *page = new QVBoxLayout(this);
    page->addWidget(m_frame);
    page->addStretch(1);
}

QCheckBox *ChecksPage::addCheck(const QString &name, const QString &caption, Getter get, Setter set)
{
    auto *box = new QCheckBox(caption, m_frame);
    box->setObjectName(name);
    const int index = int(m_bindings.size());
    // Columns fill top to bottom: with 16 rows per column, the 17th box (index 16) goes to row 0
    // of column 1.
    m_grid->addWidget(box, index % m_rowsPerColumn, index / m_rowsPerColumn);
    m_bindings.append({box, std::move(get)});
    // toggled fires only on a real change, so load runs the setter just for boxes whose state
    // differs from the setting.
    connect(box, &QCheckBox::toggled, this, [this, set = std::move(set)](bool on) {
        set(on);
        emit edited();
    });
    return box;
}

void ChecksPage::addWidget(QWidget *widget)
{
    widget->setParent(m_frame);
    m_frameLayout->addWidget(widget, 0, Qt::AlignLeft);
}

void ChecksPage::addText(const QString &text)
{
    auto *label = new QLabel(text, m_frame);
    label->setWordWrap(true);
    m_frameLayout->addWidget(label);
}

void ChecksPage::load()
{
    for (const Binding &b : std::as_const(m_bindings))
        b.box->setChecked(b.get());
}
