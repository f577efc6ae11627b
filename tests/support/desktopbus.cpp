/*
 * Starts a private dbus-daemon and gives a test two peers on it: one answers and records
 * notification calls, the other records launcher updates. The address the daemon prints ties them
 * together, as each peer opens its own connection to the address it is given, so the bus has to be
 * up before a peer is made.
 */
#include "desktopbus.h"

#include "testfiles.h"

#include <QDBusMessage>
#include <QFile>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Qt keeps its connections by name, and connecting under a name in use hands back the old
// connection. The owner's address in hex keeps living objects apart: one at 0x7f10 gets
// "test-bus-7f10".
QString connectionName(const void *owner)
{
    return QStringLiteral("test-bus-%1").arg(quintptr(owner), 0, 16);
}

} // namespace

TestBus::TestBus()
{
    // The session bus's own policy, without its service folders: a name
    // nobody owns stays unowned.
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    writeFile(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                      "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                      "<busconfig><type>session</type><listen>unix:tmpdir=" +
                          QFile::encodeName(m_folder.path()) +
                          "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                          "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    // A test that dies takes its bus along.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(30000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    // The address comes as one line, perhaps in pieces. The wait also ends when the daemon exits
    // or stays silent for 30 seconds; the line read below may then be empty, which sets the error.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(30000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        m_error = QStringLiteral("dbus-daemon gave no address: ") +
                  QString::fromUtf8(m_daemon.readAllStandardError());
}

TestBus::~TestBus()
{
    m_daemon.terminate();
    // A daemon that ignores the polite request for 10 seconds is killed; the last wait then
    // collects it, and returns at once if it had already ended.
    if (!m_daemon.waitForFinished(10000))
        m_daemon.kill();
    m_daemon.waitForFinished(10000);
}

RecordingNotifications::RecordingNotifications(const QString &busAddress)
    : m_bus(QDBusConnection::connectToBus(busAddress, connectionName(this)))
{
    // The object is registered before the name is claimed, so whoever sees the name finds an
    // object that answers.
    m_registered = m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                        QDBusConnection::ExportAllSlots) &&
                   m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

RecordingNotifications::~RecordingNotifications()
{
    QDBusConnection::disconnectFromBus(m_bus.name());
}

uint RecordingNotifications::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                    const QString &summary, const QString &body,
                                    const QStringList &actions, const QVariantMap &hints,
                                    int /*expireTimeout*/)
{
    // The id comes from the list's size before the append: 41, then 42. A call that replaces a
    // notification gets a new entry and id too.
    const uint id = 41 + uint(shown.size());
    shown.append({appName, replacesId, appIcon, summary, body, actions, hints, id});
    return id;
}

void RecordingNotifications::invokeAction(uint id, const QString &key)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << key;
    m_bus.send(signal);
}

LauncherListener::LauncherListener(const QString &busAddress)
    : QDBusAbstractInterface(QString(), QString(), "com.canonical.Unity.LauncherEntry",
                             QDBusConnection::connectToBus(busAddress, connectionName(this)),
                             nullptr),
      m_name(connectionName(this))
{
    // Connecting to Update is also what makes the base class subscribe to the bus signal of that
    // name. Service and path are empty above, so no single sender is singled out.
    connect(this, &LauncherListener::Update, this,
            [this](const QString &app, const QVariantMap &properties) {
                updates.append({app, properties});
            });
}

LauncherListener::~LauncherListener()
{
    QDBusConnection::disconnectFromBus(m_name);
}
