#pragma once

#include <QSqlDatabase>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Lamps On Channels": names the chosen area's channel and says how many fittings of each lamp
// type it carries. A right click on a row removes that type from the channel.
class LampsOnChannelsForm : public QWidget
{
    Q_OBJECT
public:
    explicit LampsOnChannelsForm(const QSqlDatabase &db, QWidget *parent = nullptr);
    ~LampsOnChannelsForm() override;

    void AreaCombo_Click();
    void ChannelCombo_Click();
    void ChannelNameTextBox_LostFocus();
    void enterbutton_Click();
    void Delete_Click(int row);

    QComboBox *AreaCombo() const { return m_area; }
    QComboBox *ChannelCombo() const { return m_channel; }
    QLineEdit *ChannelNameTextBox() const { return m_name; }
    QLineEdit *QtyTextBox() const { return m_quantity; }
    QComboBox *LampTypeCombo() const { return m_type; }
    QTableWidget *LampsOnChannelFlexGrid() const { return m_grid; }

signals:
    void failed(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int area() const;
    int channel() const;
    void popup(const QPoint &position);

    QSqlDatabase m_db;
    QComboBox *m_area;
    QComboBox *m_channel;
    QLineEdit *m_name;
    QLineEdit *m_quantity;
    QComboBox *m_type;
    QTableWidget *m_grid;
    QPushButton *m_enter;
};
