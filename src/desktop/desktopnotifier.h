#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <utility>

namespace desktop {

// The desktop's notifications (org.freedesktop.Notifications) and the
// progress its task bar or dock shows on the program's launcher
// (com.canonical.Unity.LauncherEntry), both over D-Bus. Nothing here ever
// waits for the bus: calls go out and their answers come back through the
// event loop. Without a bus, or with nobody on it to listen, nothing
// happens and nothing is reported.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    struct Notification
    {
        QString summary;
        QString body;
        // Buttons of the notification: key and label.
        QList<std::pair<QString, QString>> actions;
    };

    // `busAddress`: the bus to use; empty means the session bus.
    explicit DesktopNotifier(QString busAddress = {}, QObject *parent = nullptr);
    ~DesktopNotifier() override;

    // Shows a notification in place of the one shown before, if the
    // desktop still shows that.
    void notify(const Notification &notification);
    // `progress` from 0 to 1; shows the launcher's progress bar.
    void setLauncherProgress(double progress);
    void hideLauncherProgress();

Q_SIGNALS:
    // The user chose one of the actions of the latest notification.
    void actionInvoked(const QString &key);

private:
    struct Bus;
    Bus *bus();
    void sendLauncherUpdate(double progress, bool visible);
    void notificationShown(uint id);
    void actionChosen(uint id, const QString &key);

    QString m_address;
    std::unique_ptr<Bus> m_bus; // connected at the first use
    uint m_shownId = 0;         // the latest notification as the desktop numbers it
};

} // namespace desktop
