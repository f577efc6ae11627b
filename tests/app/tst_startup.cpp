#include "desktopbus.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/prctl.h>

namespace {

// An X server of the test's own: Qt's accessibility bridge, which asks for
// the session bus, comes with the X platform only.
class TestDisplay
{
public:
    bool start()
    {
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
        while (!m_server.canReadLine() && m_server.waitForReadyRead(30000)) {
        }
        m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
        return m_name.size() > 1;
    }
    ~TestDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// A session bus that takes every connection and never says a word.
class SilentBus
{
public:
    explicit SilentBus(const QString &path)
    {
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
            while (QLocalSocket *socket = m_server.nextPendingConnection())
                socket->setParent(&m_server);
        });
        m_server.listen(path);
    }
    QString address() const { return QStringLiteral("unix:path=") + m_server.fullServerName(); }

private:
    QLocalServer m_server;
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    TestDisplay m_display;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_display.start(), "Xvfb did not start"); }

    // Whatever the session bus does, the window is on the screen within
    // seconds; only a silent bus is left out, and said so once.
    void windowShowsWhateverTheBus_data()
    {
        QTest::addColumn<QString>("bus");
        QTest::addColumn<bool>("leftOut");
        QTest::newRow("silent") << QStringLiteral("silent") << true;
        QTest::newRow("answering") << QStringLiteral("answering") << false;
        QTest::newRow("nobody at the address") << QStringLiteral("none") << false;
    }
    void windowShowsWhateverTheBus()
    {
        QFETCH(QString, bus);
        QFETCH(bool, leftOut);
        QTemporaryDir home;
        std::unique_ptr<SilentBus> silent;
        std::unique_ptr<TestBus> answering;
        QString address = QStringLiteral("unix:path=") + home.filePath(QStringLiteral("nobody"));
        if (bus == QLatin1String("silent")) {
            silent = std::make_unique<SilentBus>(home.filePath(QStringLiteral("bus")));
            address = silent->address();
        } else if (bus == QLatin1String("answering")) {
            answering = std::make_unique<TestBus>();
            QVERIFY2(!answering->address().isEmpty(), qPrintable(answering->error()));
            address = answering->address();
        }

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display.name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        // Refused at once: the update check is not what this is about.
        environment.insert(QStringLiteral("TESSALOOM_TEST_SITE_PORT"), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        QByteArray output;
        connect(&program, &QProcess::readyReadStandardOutput, this,
                [&] { output += program.readAllStandardOutput(); });
        program.start(QStringLiteral(WATCHED_PROGRAM));
        QVERIFY(program.waitForStarted(30000));
        // A silent bus used to hold the window back for over a minute.
        QTRY_VERIFY_WITH_TIMEOUT(output.contains("shown\n"), 15000);

        program.terminate();
        QVERIFY(program.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(errors.count(QStringLiteral("The session bus does not answer")), leftOut ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
