#pragma once

#include <QSqlDatabase>
#include <QWidget>

class QChartView;
class QLabel;
class QLineEdit;
class QLineSeries;
class QListWidget;
class QPushButton;
class QScatterSeries;
class QTableWidget;

// "Lamp Properties": the measured load curve of one lamp fitting type (the load one fitting draws
// at a level), the values derived from it for every whole percentage between the lowest and the
// highest point, and a chart of both. Every activation shows the stored state.
class LampPropertiesForm : public QWidget
{
    Q_OBJECT
public:
    explicit LampPropertiesForm(const QSqlDatabase &db, QWidget *parent = nullptr);

    // The fitting type shown (LampFittingID and the caption of FittingTypeLabel).
    void setFitting(int fittingId, const QString &description);
    int LampFittingID() const { return m_fittingId; }

    void GetLampProperties();
    void enterbutton_Click();
    void Delete_Click(int row);

    QLabel *FittingTypeLabel() const { return m_label; }
    QLineEdit *LevelTextBox() const { return m_level; }
    QLineEdit *LoadTextBox() const { return m_load; }
    QTableWidget *LampPropertiesFlexgrid() const { return m_grid; }
    QListWidget *InterpolatedList() const { return m_list; }
    QScatterSeries *pointSeries() const { return m_points; }
    QLineSeries *derivedSeries() const { return m_derived; }

signals:
    void failed(const QString &message);

protected:
    bool event(QEvent *event) override;

private:
    void popup(const QPoint &position);

    QSqlDatabase m_db;
    int m_fittingId = 0;
    QLabel *m_label;
    QLineEdit *m_level;
    QLineEdit *m_load;
    QPushButton *m_enter;
    QTableWidget *m_grid;
    QListWidget *m_list;
    QChartView *m_chart;
    QScatterSeries *m_points;
    QLineSeries *m_derived;
};
