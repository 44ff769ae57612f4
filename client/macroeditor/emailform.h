#pragma once

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "email": the stored e-mails that macro lines send, each a name, recipients, a subject and a
// message. A name picked from the list is overwritten in place; a typed name adds an e-mail.
class EmailForm : public QWidget
{
    Q_OBJECT
public:
    struct Services
    {
        std::function<QSqlDatabase()> database;
        std::function<void(const QString &)> reportError; // for the monitor
    };

    EmailForm(Services services, QWidget *owner);
    ~EmailForm() override;

    void Form_Load();
    void emailcombo_Click();
    void NewButton_Click();
    void Deletebutton_Click();
    void OkButton_Click();

    QComboBox *emailcombo;
    QLineEdit *RecipientTextbox, *subjecttextbox;
    QPlainTextEdit *Messagetextbox;
    QPushButton *NewButton, *Deletebutton, *OkButton, *CancelButton;

signals:
    void emailsChanged();

private:
    qint64 pickedId() const;
    void empty();

    Services m_services;
};
