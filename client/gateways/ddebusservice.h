#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

class DdeItems;

// The object "/Vantorel" on the desktop session bus: the three operations of a conversation
// with the client's items (poke, request, advise). Other programs on the PC call Poke and
// Request and listen to Advise.
class DdeBusService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vantorel.Dde")
public:
    static inline const QString ObjectPath = QStringLiteral("/Vantorel");

    explicit DdeBusService(DdeItems &items, QObject *parent = nullptr);
    ~DdeBusService() override;

    // Registers the object and the service name on the connection; false with the reason.
    bool registerOn(const QDBusConnection &connection, const QString &serviceName, QString *why);
    void unregister();

    // The service name of a program: "org.vantorel." and the executable's name, with what a bus
    // name cannot hold replaced by "_".
    static QString serviceNameFor(const QString &executable);

public slots:
    Q_SCRIPTABLE void Poke(const QString &item, const QString &text);
    Q_SCRIPTABLE QString Request(const QString &item);

signals:
    Q_SCRIPTABLE void Advise(const QString &item, const QString &text);

private:
    DdeItems &m_items;
    QDBusConnection m_connection{QString()};
    QString m_serviceName;
    bool m_registered = false;
};
