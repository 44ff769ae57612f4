#pragma once

#include <QWidget>
#include <array>

class MainButtons;
class QPushButton;

// The main window's 24 macro buttons (Command1(1) ... Command1(24)), in columns of six: each
// shows its slot's label and colour and is visible while its slot is in use and not marked
// invisible. A hidden button keeps its place, so a layout of 8 shows 1-4 and 7-10 in two columns.
class MainButtonPanel : public QWidget
{
    Q_OBJECT

public:
    explicit MainButtonPanel(MainButtons &buttons, QWidget *parent = nullptr);

    QPushButton *Command1(int n) const { return m_buttons.at(std::size_t(n - 1)); }
    // The columns that hold a slot in use.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Command1_Click(index)
    void clicked(int index);
    // A right click on the button or on its empty place (RightMouseonButton).
    void rightClicked(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    static constexpr int Count = 24;
    static QRect place(int n);
    void showButton(int n);

    MainButtons &m_model;
    std::array<QPushButton *, Count> m_buttons{};
};
