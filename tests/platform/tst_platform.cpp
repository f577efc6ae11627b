#include "platform/filenames.h"
#include "platform/folders.h"
#include "platform/instancemarker.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void instancesRunSideBySide()
    {
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const platform::InstanceMarker first(QStringLiteral("KELDARO_Tessaloom"));
        const platform::InstanceMarker second(QStringLiteral("KELDARO_Tessaloom"));
        QVERIFY(first.isHeld());
        QVERIFY(second.isHeld());
        QVERIFY(QFile::exists(runtime.filePath(QStringLiteral("KELDARO_Tessaloom.lock"))));

        // A lock name planted as a link elsewhere is not followed.
        QVERIFY(QFile::link(runtime.filePath(QStringLiteral("elsewhere")),
                            runtime.filePath(QStringLiteral("planted.lock"))));
        const platform::InstanceMarker planted(QStringLiteral("planted"));
        QVERIFY(!planted.isHeld());
        QVERIFY(!QFile::exists(runtime.filePath(QStringLiteral("elsewhere"))));
    }

    // Installed, the program is started through <prefix>/bin/tessaloom, a
    // relative link, and must still find gmic/ and license.txt beside itself.
    void applicationFolderFollowsLinks()
    {
        const QString real = QFileInfo(QStringLiteral(PRINT_FOLDER)).canonicalPath();
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
        const QString direct = root.filePath(QStringLiteral("direct"));
        const QString relative = root.filePath(QStringLiteral("bin/relative"));
        QVERIFY(QFile::link(QStringLiteral(PRINT_FOLDER), direct));
        QVERIFY(QFile::link(QDir(root.filePath(QStringLiteral("bin")))
                                .relativeFilePath(QStringLiteral(PRINT_FOLDER)),
                            relative));
        // A link to a link, as alternatives systems make them.
        const QString chained = root.filePath(QStringLiteral("chained"));
        QVERIFY(QFile::link(relative, chained));

        for (const QString &program : {direct, relative, chained}) {
            QProcess process;
            process.start(program, {});
            QVERIFY2(process.waitForFinished(30000), qPrintable(program));
            QCOMPARE(process.exitCode(), 0);
            QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()), real);
        }
    }

    // File names are bytes: every one comes back from its QString, whether
    // it is UTF-8 or not.
    void nativePaths_data()
    {
        QTest::addColumn<QByteArray>("native");
        QTest::addColumn<bool>("undecoded");
        QTest::newRow("plain") << QByteArray("/home/u/a.png") << false;
        QTest::newRow("UTF-8") << QByteArray("/caf\xC3\xA9.png") << false;
        QTest::newRow("four-byte UTF-8") << QByteArray("/\xF0\x9F\x98\x80.png") << false;
        QTest::newRow("Latin-1") << QByteArray("/old/caf\xE9.png") << true;
        QTest::newRow("lone continuation byte") << QByteArray("/a\x80"
                                                              "b")
                                                << true;
        QTest::newRow("overlong slash") << QByteArray("/a\xC0\xAF"
                                                      "b")
                                        << true;
        QTest::newRow("encoded surrogate") << QByteArray("/\xED\xB2\x80") << true;
        QTest::newRow("cut short at the end") << QByteArray("/a\xE2\x82") << true;
        QTest::newRow("past Unicode") << QByteArray("/\xF4\x90\x80\x80") << true;
        QTest::newRow("every high byte") << [] {
            QByteArray all("/");
            for (int byte = 0x80; byte <= 0xFF; ++byte)
                all += char(byte);
            return all;
        }() << true;
    }

    void nativePaths()
    {
        QFETCH(QByteArray, native);
        QFETCH(bool, undecoded);
        const QString path = platform::decodeNativePath(native);
        QCOMPARE(platform::encodeNativePath(path), native);
        QCOMPARE(platform::hasUndecodedBytes(path), undecoded);
        if (!undecoded) {
            QCOMPARE(path, QString::fromUtf8(native));
            QCOMPARE(platform::openablePath(path), path);
        }
    }

    // A file whose name is not UTF-8 is opened through a link whose name is.
    void openablePaths()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray native = folder + "/caf\xE9.txt";
        const QByteArray other = folder + "/caf\xE8.txt";
        for (const QByteArray &name : {native, other}) {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY(fd >= 0);
            QVERIFY(::write(fd, name.constData(), size_t(name.size())) == name.size());
            ::close(fd);
        }
        const QString path = platform::decodeNativePath(native);
        QVERIFY(!QFile::exists(path));
        const QString link = platform::openablePath(path);
        QVERIFY(!link.isEmpty());
        QVERIFY(link.endsWith(QStringLiteral("/caf\uFFFD.txt")));
        QCOMPARE(readBytes(link), native);
        QCOMPARE(platform::openablePath(path), link);
        // Another name that shows alike gets a link of its own.
        const QString otherLink = platform::openablePath(platform::decodeNativePath(other));
        QVERIFY(otherLink != link);
        QCOMPARE(readBytes(otherLink), other);
        // Qt's own removal of the folder does not see these names.
        QCOMPARE(::unlink(native.constData()), 0);
        QCOMPARE(::unlink(other.constData()), 0);
    }

    // A name is decided where it comes in, from the command line's bytes,
    // a folder's listing or a drop: shown as people know it, opened
    // through its link, its bytes kept.
    void fileNames()
    {
        QTemporaryDir dir;
        const QByteArray native = QFile::encodeName(dir.path()) + "/caf\xE9.txt";
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        const auto cleanUp = qScopeGuard([&] { ::unlink(native.constData()); });

        const platform::FileName name = platform::FileName::fromNative(native);
        QCOMPARE(name.native(), native);
        QCOMPARE(name.shown(), dir.path() + QStringLiteral("/caf\\xE9.txt"));
        QCOMPARE(name.openable(), platform::openablePath(name.path()));
        QVERIFY(QFileInfo(name.openable()).isFile());
        QCOMPARE(platform::FileName::fromNative(QFile::encodeName(dir.path())).child("caf\xE9.txt"),
                 name);
        // A drop names the byte in its percent-encoding.
        QUrl url = QUrl::fromLocalFile(dir.path());
        url.setPath(url.path(QUrl::FullyEncoded) + QStringLiteral("/caf%E9.txt"),
                    QUrl::TolerantMode);
        QCOMPARE(platform::FileName::fromUrl(url).native(), native);
        QCOMPARE(
            platform::FileName::fromUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/a\u00E9.png")))
                .native(),
            QByteArray("/tmp/a\xC3\xA9.png"));
        QVERIFY(platform::FileName::fromUrl(QUrl(QStringLiteral("https://example.org/a.png")))
                    .isEmpty());

        // A UTF-8 name is its own way in.
        const platform::FileName plain(dir.filePath(QStringLiteral("plain.png")));
        QCOMPARE(plain.openable(), plain.path());
        QCOMPARE(plain.shown(), plain.path());
    }

    // SIGTERM ends the program: through its event loop when that answers,
    // however long it then takes to end; at once when the program waits on
    // something that never returns to its event loop.
    void quitSignals_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("endsItsOwnWay");
        QTest::newRow("event loop answers") << "--slow" << true;
        QTest::newRow("blocked outside the event loop") << "--blocked" << false;
    }

    void quitSignals()
    {
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer takes every signal itself and holds it back until
        // the thread reaches code it watches; a probe waiting in Qt's own,
        // unwatched event loop may never see it. Debug and ASan builds run
        // this test.
        QSKIP("ThreadSanitizer holds asynchronous signals back");
#endif
        QFETCH(QString, mode);
        QFETCH(bool, endsItsOwnWay);
        QProcess process;
        process.start(QStringLiteral(QUIT_PROBE), {mode});
        QVERIFY(process.waitForStarted(30000));
        while (!process.readAllStandardOutput().startsWith("ready"))
            QVERIFY(process.waitForReadyRead(30000));
        process.terminate(); // SIGTERM
        if (!process.waitForFinished(60000)) {
            // What the probe said, for a failure that is hard to repeat.
            process.kill();
            process.waitForFinished();
            QFAIL(qPrintable(QStringLiteral("still running a minute after SIGTERM; it wrote: ") +
                             QString::fromLocal8Bit(process.readAllStandardOutput() +
                                                    process.readAllStandardError())));
        }
        if (endsItsOwnWay) {
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 0);
            QCOMPARE(process.readAllStandardOutput(), QByteArray("ended\n"));
        } else {
            QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        }
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
