/*
 * Tests batch conversion on two levels. Table-driven tests check the plain functions: each _data
 * function fills rows that the function of the same name fetches and compares with the expected
 * text. The other tests run a real Batch, which pulls its pictures one by one from a callback
 * given to start() until that returns nullopt, and reports through signals. These runs share the
 * tool folder, temporary folder and input picture of the fixture, which initTestCase must set up
 * first, and they need the event loop, so each waits on a QSignalSpy before looking at the files
 * written.
 */
#include "pipeline/batch.h"
#include "pipeline/batchfolders.h"
#include "pipeline/outputnames.h"
#include "testfiles.h"
#include "toolfixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace pipeline;

// Batches: their destinations, their pictures as they come, their names
// and their summary.
class TestBatch : public QObject, private ToolFixture
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions, so no batch is started with
    // a tool that isn't there.
    void initTestCase() { QVERIFY(setUpTool()); }

    // Rows for resolveDestination, which turns any typed text but an empty one into a full path,
    // reading relative ones from the home folder /home/u.
    void typedDestinations_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tilde and folder") << "~/out"
                                          << "/home/u/out";
        QTest::newRow("tilde alone") << "~"
                                     << "/home/u";
        QTest::newRow("relative") << "out"
                                  << "/home/u/out";
        // The dot goes, "a/.." cancels out and the trailing slash is dropped, which leaves "out"
        // below /home/u. The folder "a" need not exist, since the path is cleaned as text.
        QTest::newRow("relative with dots") << "./a/../out/"
                                            << "/home/u/out";
        QTest::newRow("absolute") << "/data/out/"
                                  << "/data/out";
        // A tilde means home only as the first part of the path; further in, it is an ordinary
        // folder name.
        QTest::newRow("tilde inside a name") << "/data/~/out"
                                             << "/data/~/out";
        // "~out" isn't read as the home of a user called out, as a shell would do, but as a
        // relative name that starts with a tilde.
        QTest::newRow("tilde and a name") << "~out"
                                          << "/home/u/~out";
        // Empty stays empty and doesn't turn into the home folder, so a caller can still tell that
        // nothing was typed.
        QTest::newRow("empty") << ""
                               << "";
    }

    void typedDestinations()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(resolveDestination(typed, QStringLiteral("/home/u")), expected);
        // One row is enough to check that the home folder defaults to QDir::homePath() when the
        // second argument is left out.
        if (typed == QStringLiteral("~/out"))
            QCOMPARE(resolveDestination(typed), QDir::homePath() + QStringLiteral("/out"));
    }

    // What the window and the command line take as a typed destination
    // before a batch: a full path or one from home, never a relative one.
    void destinationsABatchTakes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder"); // none: refused
        QTest::newRow("tilde and folder") << "~/out"
                                          << "/home/u/out";
        QTest::newRow("tilde alone") << "~"
                                     << "/home/u";
        QTest::newRow("absolute with dots") << "/data/./a/../out/"
                                            << "/data/out";
        // Stricter than resolveDestination: a lone "c" would resolve to /home/u/c there, but here
        // it is refused, so a slip of the keyboard doesn't become a folder.
        QTest::newRow("a stray letter") << "c"
                                        << "";
        QTest::newRow("relative with dot") << "./out"
                                           << "";
        // Refused because the tilde isn't followed by a slash, which makes this a relative name
        // and not a path from home.
        QTest::newRow("tilde and a name") << "~out"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void destinationsABatchTakes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        const BatchFolders::Typed taken =
            BatchFolders::typedDestination(typed, QStringLiteral("/home/u"));
        QCOMPARE(taken.folder, folder);
        // Exactly one of the two is filled: a folder when the text is accepted, or a refusal when
        // it isn't. The empty text also has to come with a refusal.
        QCOMPARE(taken.refusal.isEmpty(), !folder.isEmpty());
    }

    // Destinations typed as on a desktop land in the home folder, never
    // beside the program or wherever it was started.
    void aBatchTakesTypedDestinationsFromHome()
    {
        QTemporaryDir home;
        const QByteArray before = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // QVERIFY and QCOMPARE return from the function when they fail, so the guard is what puts
        // HOME back on each way out; otherwise later tests would run with a home folder that has
        // been deleted.
        const auto restore = qScopeGuard([&before] { qputenv("HOME", before); });
        const QString startedIn = QDir::currentPath();

        // The first two mean the same folder, one with the tilde and one relative to home, so the
        // second picture finds input.png taken there and becomes "input (2).png". The third goes
        // straight into the home folder.
        QStringList destinations = {"~/out", "out", "~"};
        Batch batch;
        QSignalSpy finished(&batch, &Batch::finished);
        // The batch calls this again while the event loop runs, after start() has returned, so the
        // list it captures by reference must live until finished arrives.
        batch.start(m_toolFolder, m_tempFolder, [&]() -> std::optional<BatchImage> {
            if (destinations.isEmpty())
                return std::nullopt;
            return BatchImage{platform::FileName(m_input), destinations.takeFirst(), "PNG",
                              Effect::Simple, 5};
        });
        // wait() counts only signals that arrive during the call, so finished has to come from the
        // event loop and not from within start().
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).toInt(), 3);
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("out/input.png"))));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("out/input (2).png"))));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("input.png"))));
        // A folder literally named "~" would appear here if the tilde were used unexpanded, and
        // "out" if the relative path were taken from the current folder.
        QVERIFY(!QFileInfo::exists(startedIn + QStringLiteral("/~")));
        QVERIFY(!QFileInfo::exists(startedIn + QStringLiteral("/out")));
    }

    // Images that become ready later than their turn: an empty answer
    // waits while more are to come, the batch takes each once told, and it
    // ends only when the list is closed; stopped while waiting, it ends.
    void aBatchWaitsForImagesToCome()
    {
        QTemporaryDir out;
        Batch batch;
        // Two places but one picture ready at a time, so a place is free and asking for more while
        // the first picture is being converted.
        batch.setParallel(2);
        batch.setMoreToCome(true);
        QSignalSpy started(&batch, &Batch::imageStarted);
        QSignalSpy finished(&batch, &Batch::finished);
        int ready = 0;
        int asked = 0;
        batch.start(m_toolFolder, m_tempFolder, [&]() -> std::optional<BatchImage> {
            ++asked;
            if (ready == 0)
                return std::nullopt;
            --ready;
            return BatchImage{platform::FileName(m_input), out.path(), "PNG", Effect::Simple, 5};
        });
        // Makes sure the batch has asked and been given nothing before a picture is offered;
        // otherwise the waiting state wouldn't be tested.
        QTRY_VERIFY(asked > 0);
        QVERIFY(started.isEmpty());
        ready = 1;
        batch.imagesReady();
        // The event loop doesn't run between the two calls, so imagesReady() itself must ask the
        // callback and start the picture before it returns.
        QCOMPARE(started.size(), 1);
        QSignalSpy imageDone(&batch, &Batch::imageFinished);
        QVERIFY(imageDone.wait(60000));
        QVERIFY(batch.isRunning()); // idle, waiting for the next
        QVERIFY(finished.isEmpty());
        ready = 1;
        // imagesReady() is left out on purpose: closing the list must by itself make the batch ask
        // again, or the picture that became ready just before would be lost.
        batch.setMoreToCome(false); // asks once more, then ends
        QVERIFY(finished.wait(60000));
        QCOMPARE(started.size(), 2);
        QCOMPARE(finished.first().at(0).toInt(), 2);
        // Both results come from the same input and go to the same folder, so two files show that
        // the second didn't overwrite the first.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 2);

        // Empties the spy so that first() below reads the second run and not the one just
        // finished.
        finished.clear();
        // The first run left this at false, and with a closed list the empty answer would end the
        // batch before stop() had anything to do.
        batch.setMoreToCome(true);
        batch.start(m_toolFolder, m_tempFolder, [] { return std::optional<BatchImage>(); });
        batch.stop();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(2).toBool(), true); // stopped
        QCOMPARE(finished.first().at(0).toInt(), 0);
    }

    void summaries_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<int>("fromDamaged");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("text");
        // Parts that are zero are left out of the text; the converted count is the one part that
        // stands in every row.
        QTest::newRow("all") << 3 << 0 << false << 0 << 0 << "3 converted";
        QTest::newRow("failed, stopped")
            << 9 << 1 << true << 0 << 0 << "9 converted, 1 failed, stopped";
        // The damaged count belongs to the converted ones and is no extra: 3 pictures were stored,
        // 1 of them from a damaged source. One gives "a damaged picture", two or more give
        // "damaged pictures".
        QTest::newRow("one damaged")
            << 3 << 1 << false << 1 << 0 << "3 converted (1 from a damaged picture), 1 failed";
        QTest::newRow("two damaged")
            << 4 << 0 << false << 2 << 0 << "4 converted (2 from damaged pictures)";
        QTest::newRow("stopped") << 2 << 0 << true << 0 << 0 << "2 converted, stopped";
        QTest::newRow("one damaged, stopped")
            << 1 << 0 << true << 1 << 0 << "1 converted (1 from a damaged picture), stopped";
        QTest::newRow("damaged, failed, stopped")
            << 5 << 2 << true << 3 << 0
            << "5 converted (3 from damaged pictures), 2 failed, stopped";
        QTest::newRow("skipped") << 3 << 0 << false << 0 << 2 << "3 converted, 2 skipped";
        // Shows every part at once and so fixes their order: converted with its damaged share,
        // failed, skipped, stopped.
        QTest::newRow("damaged, failed, skipped, stopped")
            << 5 << 2 << true << 1 << 4
            << "5 converted (1 from a damaged picture), 2 failed, 4 skipped, stopped";
    }

    void summaries()
    {
        QFETCH(int, stored);
        QFETCH(int, failed);
        QFETCH(bool, stopped);
        QFETCH(int, fromDamaged);
        QFETCH(int, skipped);
        QFETCH(QString, text);
        // The argument order differs from the order in the text: stopped comes third, before the
        // damaged and skipped counts.
        QCOMPARE(batchSummary(stored, failed, stopped, fromDamaged, skipped), text);
    }

    void outputPaths_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/out"
                               << "/in/photo.png"
                               << "PNG"
                               << "/out/photo.png";
        QTest::newRow("trailing separator") << "/out/"
                                            << "/in/photo.png"
                                            << "PNG"
                                            << "/out/photo.png";
        // The extension comes from the chosen format in lower case, and the input's own "PNG" is
        // dropped whatever its case.
        QTest::newRow("jpg") << "/out"
                             << "/in/photo.PNG"
                             << "JPG"
                             << "/out/photo.jpg";
        // Only what follows the last dot counts as the extension, so "a.b.c.tif" keeps "a.b.c".
        QTest::newRow("several dots") << "/out"
                                      << "/in/a.b.c.tif"
                                      << "BMP"
                                      << "/out/a.b.c.bmp";
        // The dot in the folder name "in.d" must not be taken for the start of an extension; the
        // file name has none, so one is simply added.
        QTest::newRow("no dot") << "/out"
                                << "/in.d/photo"
                                << "PNG"
                                << "/out/photo.png";
    }

    void outputPaths()
    {
        QFETCH(QString, destination);
        QFETCH(QString, input);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(pipeline::batchOutputPath(destination, input, format), expected);
    }

    // A batch through the real tool names its results from each picture's
    // pattern. Where a name is taken, by the user's file or by a picture of
    // the same batch, the picture gets a number or is skipped, and counts
    // as skipped, not failed; the user's file stays as it was.
    void aBatchNamesItsResults_data()
    {
        QTest::addColumn<bool>("skips");
        QTest::addColumn<QStringList>("results"); // the destination afterwards
        QTest::addColumn<QStringList>("skipped"); // how each skipped picture's reason begins
        // Five files from four pictures, as the user's input.png is among them. The lists are in
        // the order QDir::Name sorts them: space, then hyphen, then dot, which puts "input
        // (2).png" before "input.png".
        QTest::newRow("add a number") << false
                                      << QStringList{"input (2).png", "input-quadtree-7-1.png",
                                                     "input.png", "same (2).png", "same.png"}
                                      << QStringList();
        // The first reason is that of the second "same" picture. Only its beginning is given,
        // because that picture may meet the name while the first is still being converted or once
        // its file is there.
        QTest::newRow("skip") << true
                              << QStringList{"input-quadtree-7-1.png", "input.png", "same.png"}
                              << QStringList{"skipped: ",
                                             "skipped: the destination already holds input.png"};
    }

    void aBatchNamesItsResults()
    {
        QFETCH(bool, skips);
        QFETCH(QStringList, results);
        QFETCH(QStringList, skipped);
        QTemporaryDir out;
        const QString mine = out.filePath(QStringLiteral("input.png"));
        QVERIFY(writeFile(mine, "the user's own file"));
        const TakenNames rule = skips ? TakenNames::Skip : TakenNames::AddNumber;
        QList<BatchImage> images;
        const auto image = [&](Effect effect, const QString &pattern) {
            BatchImage picture{platform::FileName(m_input), out.path(), "PNG", effect, 7};
            picture.namePattern = pattern;
            picture.takenNames = rule;
            images << picture;
        };
        // Fills in as input, quadtree, 7 and 1: the input's base name, the effect, the scale given
        // above and the picture's number in the batch.
        image(Effect::Quadtree, "{name}-{effect}-{scale}-{n}");
        image(Effect::Simple, "same");
        image(Effect::Simple, "same"); // while the one before runs, or after it
        image(Effect::Simple, OutputNames::defaultPattern());

        Batch batch;
        QSignalSpy finished(&batch, &Batch::finished);
        QStringList reasons;
        // A failing QVERIFY2 leaves only this lambda, but the test is still marked as failed, and
        // the batch can run on to its end.
        connect(&batch, &Batch::imageFinished, this, [&reasons](int, const ConversionResult &r) {
            if (r.skipped)
                reasons << r.failure;
            else
                QVERIFY2(r.stored, qPrintable(r.failure));
        });
        batch.start(m_toolFolder, m_tempFolder, [&images]() -> std::optional<BatchImage> {
            if (images.isEmpty())
                return std::nullopt;
            return images.takeFirst();
        });
        QVERIFY(finished.wait(120000));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), results);
        QCOMPARE(readFile(mine), QByteArray("the user's own file"));
        // The user's file holds text and no picture, so it is left out. A result that can't be
        // read would give a null image of size 0 by 0 and fail here too.
        for (const QString &result : results)
            if (result != QStringLiteral("input.png"))
                QCOMPARE(QImage(out.filePath(result)).size(), QSize(97, 61));
        // Compared before the loop, so that reasons.at(i) stays within range.
        QCOMPARE(reasons.size(), skipped.size());
        for (qsizetype i = 0; i < skipped.size(); ++i)
            QVERIFY2(reasons.at(i).startsWith(skipped.at(i)), qPrintable(reasons.at(i)));
        // One less than the files listed, for the user's own: 5 - 1 = 4 stored when numbers are
        // added, 3 - 1 = 2 when names are skipped, where the other 2 of the 4 pictures count as
        // skipped.
        QCOMPARE(finished.first().at(0).toInt(), int(results.size()) - 1); // stored
        QCOMPARE(finished.first().at(1).toInt(), 0);                       // failed
        QCOMPARE(batch.skipped(), int(skipped.size()));
    }
};

// Runs with a QCoreApplication, so no display is needed; QImage works without one. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
