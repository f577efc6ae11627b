/*
 * Sends notifications and launcher progress to the desktop over D-Bus, without waiting for an
 * answer to either. Whatever is sent goes through bus(), which connects at the first use and gives
 * null without a connection, so that the message is dropped. The notification's number ties the
 * rest together: notify() sends the last one known, the answer brings the new one, and
 * actionChosen() compares the number of each chosen action with it.
 */
#include "desktopnotifier.h"

#include <QCryptographicHash>
#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

namespace desktop {

namespace notifications {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
constexpr char Interface[] = "org.freedesktop.Notifications";

// The service's signal that an action was chosen. The service is left
// unnamed: a named one would be looked up on the bus at once, and waited
// for. Any sender's signal is heard; the notification's number tells ours.
class Signals : public QDBusAbstractInterface
{
    Q_OBJECT

public:
    Signals(const QDBusConnection &bus, QObject *parent)
        : QDBusAbstractInterface(QString(), Path, Interface, bus, parent)
    {
    }

Q_SIGNALS:
    // Qt ties this to the D-Bus signal by its name and argument types, so both must stay as the
    // interface spells them, capital letter included.
    void ActionInvoked(uint id, const QString &actionKey);
};

} // namespace notifications

// `heard` comes after `connection` so that it is destroyed before it.
struct DesktopNotifier::Bus
{
    QDBusConnection connection;
    QString ownName; // a connection of our own to `m_address`, closed at the end
    std::unique_ptr<notifications::Signals> heard = {};
};

DesktopNotifier::DesktopNotifier(QString busAddress, QObject *parent)
    : QObject(parent), m_address(std::move(busAddress))
{
}

DesktopNotifier::~DesktopNotifier()
{
    if (!m_bus)
        return;
    // The listener goes before the connection it listens on is closed. The session bus connection
    // is shared by the whole process and is left open, which the empty `ownName` tells.
    m_bus->heard.reset();
    if (!m_bus->ownName.isEmpty())
        QDBusConnection::disconnectFromBus(m_bus->ownName);
}

DesktopNotifier::Bus *DesktopNotifier::bus()
{
    // A failed connection is kept too: later calls find `m_bus` set, do not connect again and get
    // null.
    if (!m_bus) {
        if (m_address.isEmpty()) {
            m_bus.reset(new Bus{QDBusConnection::sessionBus(), {}});
        } else {
            // Qt finds connections by name, and a name already in use would give back that other
            // connection. The object's own address in hexadecimal keeps notifiers alive at the
            // same time apart.
            const QString name = QStringLiteral("tessaloom-notifier-%1").arg(quintptr(this), 0, 16);
            m_bus.reset(new Bus{QDBusConnection::connectToBus(m_address, name), name});
        }
        if (m_bus->connection.isConnected()) {
            m_bus->heard = std::make_unique<notifications::Signals>(m_bus->connection, nullptr);
            connect(m_bus->heard.get(), &notifications::Signals::ActionInvoked, this,
                    &DesktopNotifier::actionChosen);
        }
    }
    return m_bus->connection.isConnected() ? m_bus.get() : nullptr;
}

void DesktopNotifier::notify(const Notification &notification)
{
    Bus *const to = bus();
    if (!to)
        return;
    QStringList actions;
    // The call takes one flat list, key and label by turns: the pair "open", "Show folder" becomes
    // two entries.
    for (const auto &[key, label] : notification.actions)
        actions << key << label;
    const QString entry = QGuiApplication::desktopFileName();
    QVariantMap hints;
    if (!entry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), entry);
    // The service checks the order and types of the arguments. A number of 0, as before the first
    // answer, asks for a new notification, another one replaces that notification, and the -1 at
    // the end leaves the time on screen to the desktop.
    QDBusMessage call = QDBusMessage::createMethodCall(
        notifications::Service, notifications::Path, QString::fromLatin1(notifications::Interface),
        QStringLiteral("Notify"));
    // The installed icon bears the desktop entry's name.
    call << QCoreApplication::applicationName() << m_shownId << entry << notification.summary
         << notification.body << actions << hints << -1;
    // Being a child of this object, the watcher goes with it, so no answer reaches a destroyed
    // notifier.
    auto *reply = new QDBusPendingCallWatcher(to->connection.asyncCall(call), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *answer) {
                // Deleted later because the watcher is still sending its signal; it can be read
                // until control returns to the event loop.
                answer->deleteLater();
                // Without the service the answer is an error: nothing was shown.
                const QDBusPendingReply<uint> id = *answer;
                if (!id.isError())
                    notificationShown(id.value());
            });
}

// Runs only when the answer arrives; a notify() before that still sends the previous number.
void DesktopNotifier::notificationShown(uint id)
{
    m_shownId = id;
}

void DesktopNotifier::actionChosen(uint id, const QString &key)
{
    // Actions on other programs' notifications arrive here too. With 7 shown, a signal for 9 is
    // ignored, and 0 means that nothing has been shown yet.
    if (id != 0 && id == m_shownId)
        Q_EMIT actionInvoked(key);
}

void DesktopNotifier::setLauncherProgress(double progress)
{
    // Values out of range are brought to the nearest end: 1.2 is sent as 1.0.
    sendLauncherUpdate(qBound(0.0, progress, 1.0), true);
}

void DesktopNotifier::hideLauncherProgress()
{
    sendLauncherUpdate(0.0, false);
}

void DesktopNotifier::sendLauncherUpdate(double progress, bool visible)
{
    Bus *const to = bus();
    if (!to)
        return;
    const QString app = QStringLiteral("application://") + QGuiApplication::desktopFileName() +
                        QStringLiteral(".desktop");
    // Docks go by the application's address; the object's path only has to
    // be ours and valid.
    const QByteArray tag = QCryptographicHash::hash(app.toUtf8(), QCryptographicHash::Md5).toHex();
    // The application's address holds ":" and ".", which an object path may not; its hash in
    // hexadecimal has only letters and digits, and stays the same for the same application.
    QDBusMessage update = QDBusMessage::createSignal(
        QStringLiteral("/com/canonical/unity/launcherentry/") + QString::fromLatin1(tag),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    update << app
           << QVariantMap{{QStringLiteral("progress"), progress},
                          {QStringLiteral("progress-visible"), visible}};
    to->connection.send(update);
}

} // namespace desktop

#include "desktopnotifier.moc"
