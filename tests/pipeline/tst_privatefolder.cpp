/*
 * Checks the life of a PrivateFolder from creation to removal, using real directories, permission
 * bits and processes. The first two cases work under a QTemporaryDir of their own, so folders
 * elsewhere on the machine cannot change the counts that removeLeftovers returns. A sudden end is
 * played by a forked child that makes a folder and is then killed, because its destructor must not
 * run. The last case lets PrivateFolder pick its own base under an awkward TMPDIR and sends a
 * conversion through it.
 */
#include "pipeline/privatefolder.h"
#include "pipeline/toolcommand.h"
#include "testfiles.h"
#include "toolfixture.h"
#include "waitedruns.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pipeline;

// The private folder of the tool's runs and the leftovers of ended instances.
class TestPrivateFolder : public QObject, private ToolFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpTool()); }

    void privateFolder()
    {
        QTemporaryDir base;
        QString made;
        {
            // The inner scope ends the folder's life while base still exists, so its removal
            // cannot be mistaken for that of base.
            const PrivateFolder folder(base.path());
            QVERIFY(folder.isValid());
            made = folder.path();
            QCOMPARE(QFileInfo(made).path(), base.path());
            QVERIFY(QFileInfo(made).fileName().startsWith(QStringLiteral("tessaloom-")));
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
            // The mask 07777 takes in the setuid, setgid and sticky bits as well, so the mode must
            // be exactly 0700.
            QCOMPARE(st.st_mode & 07777, mode_t(0700));
            // With a file inside, a bare rmdir would fail; the destructor has to delete the
            // contents first.
            QVERIFY(writeFile(made + QStringLiteral("/kelpixel.png"), "left in it"));
            // A living instance's folder is never taken, also not by itself.
            QCOMPARE(PrivateFolder::removeLeftovers(base.path()), 0);
            QVERIFY(QFileInfo(made).isDir());
        }
        QVERIFY(!QFileInfo::exists(made));
        QVERIFY(!PrivateFolder(base.filePath(QStringLiteral("missing"))).isValid());
    }

    // Folders of instances that ended without cleaning up (killed, power
    // lost) go at the next start; those of running instances stay.
    void leftoversOfEndedInstances()
    {
        QTemporaryDir base;
        // Forks a child that makes a folder under base, reports its path through the pipe and then
        // sleeps. The child never returns from here, as that would run its copy of base's
        // destructor and delete the directory under the parent.
        const auto instance = [&base](pid_t *pid) -> QString {
            int channel[2];
            if (::pipe(channel) != 0)
                return {};
            *pid = ::fork();
            if (*pid == 0) {
                ::close(channel[0]);
                const PrivateFolder folder(base.path());
                // The newline marks the end of the path: the sleeping child keeps its end of the
                // pipe open, so the parent would wait forever for an end of file.
                const QByteArray path = QFile::encodeName(folder.path()) + '\n';
                if (::write(channel[1], path.constData(), size_t(path.size())) < 0)
                    ::_exit(1);
                ::pause(); // until killed
                ::_exit(0);
            }
            ::close(channel[1]);
            QByteArray path;
            char c;
            while (::read(channel[0], &c, 1) == 1 && c != '\n')
                path += c;
            ::close(channel[0]);
            return QFile::decodeName(path);
        };
        pid_t killed = 0, running = 0;
        const QString left = instance(&killed);
        const QString kept = instance(&running);
        const auto stopRunning = qScopeGuard([running] {
            ::kill(running, SIGKILL);
            ::waitpid(running, nullptr, 0);
        });
        QVERIFY(!left.isEmpty() && QFileInfo(left).isDir());
        QVERIFY(!kept.isEmpty() && QFileInfo(kept).isDir());
        QVERIFY(writeFile(left + QStringLiteral("/kelpixel.png"), "left behind"));
        QCOMPARE(::kill(killed, SIGKILL), 0);
        // A signal only asks for the end; waiting makes sure the child is gone and reaped before
        // the leftovers are looked for.
        QCOMPARE(::waitpid(killed, nullptr, 0), killed);

        // Not ours to touch: another program's folder of the same pattern
        // without our mark, and a plain file.
        const QString foreign = base.filePath(QStringLiteral("tessaloom-foreign"));
        QVERIFY(QDir().mkpath(foreign));
        QVERIFY(writeFile(base.filePath(QStringLiteral("tessaloom-file")), "x"));

        QCOMPARE(PrivateFolder::removeLeftovers(base.path()), 1);
        QVERIFY(!QFileInfo::exists(left));
        QVERIFY(QFileInfo(kept).isDir());
        QVERIFY(QFileInfo(foreign).isDir());
        QVERIFY(QFileInfo::exists(base.filePath(QStringLiteral("tessaloom-file"))));
    }

    void aTemporaryFolderTheToolWouldMisread()
    {
        QTemporaryDir scratch(QStringLiteral("/tmp/a,b{1}$c \"d\"-XXXXXX"));
        QVERIFY(scratch.isValid());
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(scratch.path()));
        const auto restore = qScopeGuard([&before] {
            // qgetenv gives a null array for an unset variable and an empty one for a variable set
            // to nothing, so both states come back as they were.
            if (before.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", before);
        });
        QCOMPARE(QDir::tempPath(), scratch.path());
        QVERIFY(PrivateFolder::defaultBase() != scratch.path());

        const PrivateFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(isPlainForTool(folder.path()));
        ConversionJob plain = job(m_input, path(QStringLiteral("odd temp.png")));
        plain.tempFolder = folder.path();
        CommandLog log;
        QVERIFY2(convertImage(plain, log), qPrintable(log.text()));
        // An output that is missing or unreadable loads as a null image of size 0 by 0 and fails
        // here too.
        QCOMPARE(QImage(plain.output).size(), QSize(97, 61));
    }
};

QTEST_GUILESS_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"
