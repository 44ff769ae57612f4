#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The small naming dialog of the naming window: what is named ("Name for Area " or "Name for
// Preset "), its number and the text box with the current name. "Save" (or Enter) hands the text
// to the save handler, which says whether the dialog closes; "Cancel" closes without writing.
class InputForm : public QDialog
{
    Q_OBJECT
public:
    // Returns true when the dialog is done.
    using SaveHandler = std::function<bool(const QString &text)>;

    InputForm(const QString &what, int number, const QString &currentName, SaveHandler save,
              QWidget *parent = nullptr);

    void SaveButton_Click();

    QLabel *Label1;
    QLabel *Label2;
    QLineEdit *inputtextbox;
    QPushButton *SaveButton;
    QPushButton *CancelButton;

private:
    SaveHandler m_save;
};
