#pragma once

#include <QWidget>
#include <array>

class MacroRuntime;
class QLabel;
class QPushButton;

// "Macros Running": for each of the thirty macro slots, the name of the macro running in it and a
// button that asks that macro to stop; "Cancel All" asks every running macro to stop. The names
// are the runtime's slot-name record, shown as they change. Closing the window from its title bar
// only hides it; a close by the program closes it.
class ThreadsForm : public QWidget
{
    Q_OBJECT

public:
    static const QString Caption;

    explicit ThreadsForm(MacroRuntime &runtime, QWidget *parent = nullptr);

    QLabel *ThreadLabel(int k) const { return m_threadLabels.at(std::size_t(k - 1)); }
    QPushButton *CancelThreadButton(int k) const { return m_cancelButtons.at(std::size_t(k - 1)); }
    QPushButton *cancelAllButton() const { return CancelAllButton; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    static constexpr int Rows = 30;

    void CancelThreadButton_Click(int k);
    void CancelAllButton_Click();

    MacroRuntime &m_runtime;
    std::array<QLabel *, Rows> m_threadLabels{};
    std::array<QPushButton *, Rows> m_cancelButtons{};
    QPushButton *CancelAllButton;
};
