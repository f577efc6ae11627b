#include "pipeline/outputfiles.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pipeline;

Q_DECLARE_METATYPE(pipeline::StoreStep)

namespace {

// What the seam does, set before a writer starts: at the `count`-th time
// it reaches `step` (never for 0), end the process (error 0) or fail with
// `error`; on a file system without unnamed files when `noUnnamed`.
struct SeamPlan
{
    StoreStep step = StoreStep::Placing;
    int count = 0;
    int error = 0;
    bool noUnnamed = false;
};
SeamPlan plan;
int reached = 0;

int plannedSeam(StoreStep step)
{
    if (step == StoreStep::Unnamed && plan.noUnnamed)
        return EOPNOTSUPP;
    if (step != plan.step || plan.count == 0 || ++reached != plan.count)
        return 0;
    if (plan.error == 0)
        ::raise(SIGKILL);
    return plan.error;
}

enum class Writer
{
    Write, // a result the program encodes itself
    Copy,  // the tool's result, moved to another file system
};

} // namespace

Q_DECLARE_METATYPE(Writer)

// Results reach their names whole or not at all, whatever moment the
// writer dies or fails at.
class WholeResultsTest : public QObject
{
    Q_OBJECT

    // Many pieces: the seam stops the writer between them.
    const QByteArray m_contents = QByteArray(300000, 'p');

    // Where a result copied across file systems comes from: a tmpfs when
    // the results' folder is elsewhere.
    QString m_far;
    std::unique_ptr<QTemporaryDir> m_farDir;

    PlaceResult store(Writer writer, const QString &to, int *error)
    {
        if (writer == Writer::Write)
            return writeNewFile(to, m_contents, error);
        return moveWithoutReplacing(m_far, to, error);
    }

    static bool sameFileSystem(const QString &a, const QString &b)
    {
        struct stat first, second;
        return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
               ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
               first.st_dev == second.st_dev;
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void init()
    {
        setStoreSeam(nullptr);
        plan = {};
        reached = 0;
        m_farDir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tessaloom-far-XXXXXX"));
        m_far = m_farDir->isValid() ? m_farDir->filePath(QStringLiteral("result.png")) : QString();
        if (!m_far.isEmpty())
            QVERIFY(writeFile(m_far, m_contents));
    }
    void cleanup() { setStoreSeam(nullptr); }

    void theWriterDies_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("noUnnamed");
        QTest::addColumn<StoreStep>("step");
        QTest::addColumn<int>("count");
        for (const Writer writer : {Writer::Write, Writer::Copy}) {
            for (const bool noUnnamed : {false, true}) {
                const char *kind = writer == Writer::Write ? "written" : "copied";
                const char *files = noUnnamed ? "named temporary file" : "unnamed file";
                QTest::addRow("%s, %s, before the first piece", kind, files)
                    << writer << noUnnamed << StoreStep::Writing << 1;
                QTest::addRow("%s, %s, half written", kind, files)
                    << writer << noUnnamed << StoreStep::Writing << 3;
                QTest::addRow("%s, %s, while naming it", kind, files)
                    << writer << noUnnamed << StoreStep::Placing << 1;
            }
        }
    }
    // Killed at any point, the name holds nothing; a later run finds it
    // free. The named temporary file is hidden, and a later run's own
    // does not meet it.
    void theWriterDies()
    {
        QFETCH(Writer, writer);
        QFETCH(bool, noUnnamed);
        QFETCH(StoreStep, step);
        QFETCH(int, count);
        QTemporaryDir out;
        if (writer == Writer::Copy && (m_far.isEmpty() || sameFileSystem(m_far, out.path())))
            QSKIP("no second file system to copy across");
        const QString result = out.filePath(QStringLiteral("mid.bmp"));
        plan = {step, count, 0, noUnnamed};
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            setStoreSeam(plannedSeam);
            int error = 0;
            store(writer, result, &error);
            ::_exit(3); // the seam was never reached
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "not killed at the step");

        QVERIFY(!QFile::exists(result));
        for (const QString &left : entries(out.path()))
            QVERIFY2(noUnnamed && left.startsWith(QStringLiteral(".tessaloom-")), qPrintable(left));
        // The next run stores under the name, whole.
        int error = -1;
        QCOMPARE(store(writer, result, &error), PlaceResult::Placed);
        QCOMPARE(error, 0);
        QCOMPARE(readFile(result), m_contents);
    }

    void theWriteFails_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("noUnnamed");
        QTest::addColumn<StoreStep>("step");
        QTest::addColumn<int>("error");
        for (const Writer writer : {Writer::Write, Writer::Copy}) {
            for (const bool noUnnamed : {false, true}) {
                const char *kind = writer == Writer::Write ? "written" : "copied";
                const char *files = noUnnamed ? "named temporary file" : "unnamed file";
                QTest::addRow("%s, %s, disk full", kind, files)
                    << writer << noUnnamed << StoreStep::Writing << ENOSPC;
                QTest::addRow("%s, %s, not on the disk", kind, files)
                    << writer << noUnnamed << StoreStep::Placing << EIO;
            }
        }
        QTest::newRow("no temporary file either")
            << Writer::Write << true << StoreStep::Named << EACCES;
    }
    // A failure leaves nothing behind, the source of a move stays, and
    // the system's reason comes back.
    void theWriteFails()
    {
        QFETCH(Writer, writer);
        QFETCH(bool, noUnnamed);
        QFETCH(StoreStep, step);
        QFETCH(int, error);
        QTemporaryDir out;
        if (writer == Writer::Copy && (m_far.isEmpty() || sameFileSystem(m_far, out.path())))
            QSKIP("no second file system to copy across");
        plan = {step, 2 - (step != StoreStep::Writing), error, noUnnamed};
        setStoreSeam(plannedSeam);
        int reported = 0;
        const QString result = out.filePath(QStringLiteral("full.jpg"));
        QCOMPARE(store(writer, result, &reported), PlaceResult::Failed);
        QCOMPARE(reported, error);
        QCOMPARE(entries(out.path()), QStringList());
        if (writer == Writer::Copy)
            QCOMPARE(readFile(m_far), m_contents);
        // The free-name variant gives up at once, with the same reason.
        reached = 0;
        reported = 0;
        QCOMPARE(writer == Writer::Write ? writeToFreeName(m_contents, result, &reported)
                                         : moveToFreeName(m_far, result, &reported),
                 QString());
        QCOMPARE(reported, error);
        QCOMPARE(entries(out.path()), QStringList());
    }

    // Both ways of writing a file in place still never replace one that
    // took the name meanwhile, and the system's reason of a real failure
    // (a name too long) comes back.
    void aTakenNameAndATooLongOne_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("noUnnamed");
        QTest::newRow("written, unnamed file") << Writer::Write << false;
        QTest::newRow("written, named temporary file") << Writer::Write << true;
        QTest::newRow("copied, unnamed file") << Writer::Copy << false;
        QTest::newRow("copied, named temporary file") << Writer::Copy << true;
    }
    void aTakenNameAndATooLongOne()
    {
        QFETCH(Writer, writer);
        QFETCH(bool, noUnnamed);
        QTemporaryDir out;
        if (writer == Writer::Copy && (m_far.isEmpty() || sameFileSystem(m_far, out.path())))
            QSKIP("no second file system to copy across");
        plan.noUnnamed = noUnnamed;
        setStoreSeam(plannedSeam);
        const QString taken = out.filePath(QStringLiteral("taken.png"));
        QVERIFY(writeFile(taken, "the user's own"));
        int error = -1;
        QCOMPARE(store(writer, taken, &error), PlaceResult::NameTaken);
        QCOMPARE(error, 0);
        QCOMPARE(readFile(taken), QByteArray("the user's own"));
        const QString tooLong = out.filePath(QString(256, u'n') + QStringLiteral(".png"));
        QCOMPARE(store(writer, tooLong, &error), PlaceResult::Failed);
        QCOMPARE(error, ENAMETOOLONG);
        QCOMPARE(entries(out.path()), QStringList{"taken.png"});
    }
};

QTEST_GUILESS_MAIN(WholeResultsTest)
#include "tst_wholeresults.moc"
