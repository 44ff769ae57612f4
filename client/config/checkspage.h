#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QVBoxLayout;

// A page of the configuration dialog made of check boxes in one frame, each bound to a setting:
// the box shows the setting when the page loads, and every change of the box sets the setting at
// once (the setter runs when the load changes a box as well).
class ChecksPage : public QWidget
{
    Q_OBJECT
public:
    using Getter = std::function<bool()>;
    using Setter = std::function<void(bool)>;

    // rowsPerColumn: how many boxes stand in one column before the next column starts.
    explicit ChecksPage(const QString &frameCaption, int rowsPerColumn = 16, QWidget *parent = nullptr);

    QCheckBox *addCheck(const QString &name, const QString &caption, Getter get, Setter set);
    // Further content of the frame, below the boxes.
    void addWidget(QWidget *widget);
    void addText(const QString &text);

    // Sets every box from its setting.
    void load();

signals:
    void edited();

private:
    struct Binding
    {
        QCheckBox *box;
        Getter get;
    };
    QGroupBox *m_frame;
    QGridLayout *m_grid;
    QVBoxLayout *m_frameLayout;
    QList<Binding> m_bindings;
    int m_rowsPerColumn;
};
