#pragma once

#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

// A D-Bus of the test's own: a real dbus-daemon that answers only this
// test, so that nothing reaches the user's session bus, and no service on
// it is started on demand.
class TestBus
{
public:
    TestBus();
    ~TestBus();
    TestBus(const TestBus &) = delete;
    TestBus &operator=(const TestBus &) = delete;

    // Empty when the daemon could not be started; error() says why.
    QString address() const { return m_address; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};

// A notification service standing in for the desktop's: it records every
// notification it is asked to show and numbers them from 41 on.
class RecordingNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown
    {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id;
    };

    // Registers as org.freedesktop.Notifications on the bus.
    explicit RecordingNotifications(const QString &busAddress);
    ~RecordingNotifications() override;
    bool isRegistered() const { return m_registered; }

    // As the desktop does when the user clicks an action's button.
    void invokeAction(uint id, const QString &key);

    QList<Shown> shown;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

// Hears the launcher progress that programs announce on the bus.
class LauncherListener : public QDBusAbstractInterface
{
    Q_OBJECT

public:
    struct Heard
    {
        QString app;
        QVariantMap properties;
    };

    explicit LauncherListener(const QString &busAddress);
    ~LauncherListener() override;

    QList<Heard> updates;

Q_SIGNALS:
    void Update(const QString &app, const QVariantMap &properties);

private:
    QString m_name;
};
