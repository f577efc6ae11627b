// The face finder on real photographs (KPhotoAlbum's demo pictures, GPL,
// installed by scripts/install-deps.sh --test) with Debian's cascades: each
// face marked by hand in the table below must be found, and the regions
// that cover no face are counted against a bound.

#include "faces/facefinder.h"
#include "faces/facesearch.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTransform>

namespace {

const QString photos = QStringLiteral("/usr/share/kphotoalbum/demo");

QString photo(const QString &name)
{
    return QDir(photos).filePath(name);
}

// The three men of the group photo, marked by hand (brow to chin, ear to ear).
const QList<QRect> groupFaces = {QRect(150, 85, 136, 161), QRect(340, 65, 151, 186),
                                 QRect(565, 35, 151, 181)};

// Gives the share of the face's area that lies inside the region, from 0 to 1. The two rectangles
// are not interchangeable: the region's own size does not count, so one that spans the whole
// picture scores 1 for each face in it. A 100 x 100 face of which a region holds 80 columns in
// full height gives 8000 / 10000 = 0.8.
double coveredShare(const QRect &face, const QRect &region)
{
    const QRect both = face.intersected(region);
    return both.isEmpty()
               ? 0.0
               : double(both.width()) * both.height() / (double(face.width()) * face.height());
}

// A face counts as found when one region holds 90 % of it.
bool isFound(const QRect &face, const QList<QRect> &regions)
{
    // One region has to hold the 90 % alone; two regions with half of the face each do not add up
    // to a find.
    return std::any_of(regions.begin(), regions.end(),
                       [&face](const QRect &region) { return coveredShare(face, region) >= 0.9; });
}

// Regions that hold no marked face (nor a face half hidden in the back,
// which counts neither way).
int falseRegions(const QList<QRect> &regions, const QList<QRect> &faces,
                 const QList<QRect> &backFaces)
{
    // Counts regions, not faces, so three stray regions count as three. The bar of 0.5 is lower
    // than the 0.9 of isFound: a region with 60 % of a face is neither a find nor false. With both
    // lists empty, none_of is true and each region counts.
    return int(std::count_if(regions.begin(), regions.end(), [&](const QRect &region) {
        auto inside = [&region](const QRect &face) { return coveredShare(face, region) >= 0.5; };
        return std::none_of(faces.begin(), faces.end(), inside) &&
               std::none_of(backFaces.begin(), backFaces.end(), inside);
    }));
}

// Turns a failure into a warning and an empty list, so a test that expects faces reports them as
// missed and the reason stands in the log. Tests of the reason itself call faces::findFaces
// directly.
QList<QRect> facesOf(const QString &path, const QString &folder = faces::defaultCascadeFolder())
{
    auto result = faces::findFaces(path, folder);
    if (auto *error = std::get_if<QString>(&result)) {
        qWarning("%s: %s", qPrintable(path), qPrintable(*error));
        return {};
    }
    return std::get<QList<QRect>>(result);
}

} // namespace

class TestFaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void findsMarkedFaces_data();
    void findsMarkedFaces();
    void turnedPictureGivesUprightRegions_data();
    void turnedPictureGivesUprightRegions();
    void unreadablePictureGivesReason_data();
    void unreadablePictureGivesReason();
    void missingCascadeIsAnError();
    void searchTellsEachPictureInOrder();
    void cancelEndsSearchAtOnce();
    void searchDestroyedWhileRunning();

private:
    // Shared by the tests and deleted with its files at the end. File names must not collide: the
    // row for a missing picture relies on no test writing gone.jpg here.
    QTemporaryDir m_folder;
};

// Qt Test runs this once before the others and skips them when it fails, so a missing package
// gives one clear message instead of many missed faces. One file stands for each package.
void TestFaces::initTestCase()
{
    QVERIFY(m_folder.isValid());
    if (!QFile::exists(photo(QStringLiteral("qt-logo.jpg"))))
        QFAIL("The photographs of the package \"kphotoalbum\" are missing: "
              "scripts/install-deps.sh --test installs them.");
    if (!QFile::exists(QDir(faces::defaultCascadeFolder())
                           .filePath(QStringLiteral("lbpcascades/lbpcascade_profileface.xml"))))
        QFAIL("The cascades of the package \"opencv-data\" are missing: "
              "scripts/install-deps.sh installs them.");
}

void TestFaces::findsMarkedFaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<QRect>>("marked");
    QTest::addColumn<QList<QRect>>("backFaces");
    QTest::addColumn<int>("mostFalse");

    // Two fists and a tattoo look like faces to the frontal cascade.
    QTest::newRow("three men") << QStringLiteral("qt-logo.jpg") << groupFaces
                               << QList<QRect>{QRect(490, 95, 35, 80), QRect(535, 130, 45, 70)}
                               << 2;
    QTest::newRow("close-up") << QStringLiteral("jesper_2.jpg")
                              << QList<QRect>{QRect(265, 135, 281, 291)} << QList<QRect>() << 0;
    // The mark is 71 x 71 = 5041 pixels, so one region must hold at least 4537 of them to reach 90
    // %.
    QTest::newRow("small face under a hat")
        << QStringLiteral("grand_canyon_2.jpg") << QList<QRect>{QRect(350, 255, 71, 71)}
        << QList<QRect>() << 0;
    QTest::newRow("canyon") << QStringLiteral("grand_canyon_3.jpg") << QList<QRect>()
                            << QList<QRect>() << 0;
    QTest::newRow("coast from the air")
        << QStringLiteral("skagen.jpg") << QList<QRect>() << QList<QRect>() << 0;
}

void TestFaces::findsMarkedFaces()
{
    QFETCH(QString, name);
    QFETCH(QList<QRect>, marked);
    QFETCH(QList<QRect>, backFaces);
    QFETCH(int, mostFalse);

    const QList<QRect> regions = facesOf(photo(name));
    const QSize size = QImage(photo(name)).size();
    int found = 0;
    for (const QRect &face : marked) {
        // A failed check returns from the test at once, so the summary further down is printed
        // only when each marked face was found and each region lies in the picture.
        QVERIFY2(isFound(face, regions),
                 qPrintable(QStringLiteral("face at %1,%2 missed").arg(face.x()).arg(face.y())));
        ++found;
    }
    for (const QRect &region : regions)
        QVERIFY(QRect(QPoint(0, 0), size).contains(region));
    const int wrong = falseRegions(regions, marked, backFaces);
    qInfo("%s: %d of %d faces found, %d false regions", qPrintable(name), found, int(marked.size()),
          wrong);
    QVERIFY2(wrong <= mostFalse, qPrintable(QString::number(wrong)));
}

void TestFaces::turnedPictureGivesUprightRegions_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("uprightAngle"); // turns the stored pixels upright

    // The number is the Exif orientation: 6 asks the viewer to turn the stored pixels 90 degrees
    // clockwise, 3 by 180 and 8 by 270. The angle must match it, since the stored picture is made
    // from that angle.
    QTest::newRow("JPEG turned right") << QStringLiteral("jpeg") << 6 << 90;
    QTest::newRow("JPEG turned left") << QStringLiteral("jpeg") << 8 << 270;
    QTest::newRow("JPEG upside down") << QStringLiteral("jpeg") << 3 << 180;
    QTest::newRow("WebP turned right") << QStringLiteral("webp") << 6 << 90;
}

void TestFaces::turnedPictureGivesUprightRegions()
{
    QFETCH(QString, format);
    QFETCH(int, orientation);
    QFETCH(int, uprightAngle);

    const QImage upright(photo(QStringLiteral("qt-logo.jpg")));
    QVERIFY(!upright.isNull());
    // Turns the upright picture the opposite way, so that applying the orientation restores it.
    // For orientation 6 the pixels are turned by -90 degrees, which swaps width and height; a
    // reader that turns them by 90 is back at the original, and the marks in groupFaces apply
    // unchanged.
    const QImage stored = upright.transformed(QTransform().rotate(-uprightAngle));
    const QString path =
        m_folder.filePath(QStringLiteral("turned%1.%2").arg(orientation).arg(format));
    QByteArray bytes;
    if (format == QLatin1String("webp")) {
        bytes = webpWithExifOrientation(stored, orientation);
    } else {
        // The orientation is put into finished JPEG bytes, so the picture is first saved without
        // it and read back. Each JPEG row overwrites plain.jpg.
        const QString plain = m_folder.filePath(QStringLiteral("plain.jpg"));
        QVERIFY(stored.save(plain, "JPEG", 95));
        bytes = withExifOrientation(readFile(plain), orientation);
    }
    QVERIFY(writeFile(path, bytes));

    const QList<QRect> regions = facesOf(path);
    for (const QRect &face : groupFaces)
        QVERIFY2(isFound(face, regions),
                 qPrintable(QStringLiteral("face at %1,%2 missed").arg(face.x()).arg(face.y())));
    for (const QRect &region : regions)
        QVERIFY(QRect(QPoint(0, 0), upright.size()).contains(region));
}

void TestFaces::unreadablePictureGivesReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // nothing written when empty

    QTest::newRow("missing") << QStringLiteral("gone.jpg") << QByteArray();
    QTest::newRow("not a picture")
        << QStringLiteral("notes.jpg") << QByteArray("shopping: bread, milk\n");
    // The first 200 bytes still begin like a JPEG, but the picture data is missing. The photograph
    // can be read here because initTestCase has already run.
    QTest::newRow("JPEG cut after its header")
        << QStringLiteral("cut.jpg") << readFile(photo(QStringLiteral("qt-logo.jpg"))).left(200);
}

void TestFaces::unreadablePictureGivesReason()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);

    const QString path = m_folder.filePath(name);
    if (!bytes.isEmpty())
        QVERIFY(writeFile(path, bytes));
    const auto result = faces::findFaces(path);
    QVERIFY(std::holds_alternative<QString>(result));
    QVERIFY(!std::get<QString>(result).isEmpty());
}

void TestFaces::missingCascadeIsAnError()
{
    QTemporaryDir empty;
    const auto result = faces::findFaces(photo(QStringLiteral("qt-logo.jpg")), empty.path());
    QVERIFY(std::holds_alternative<QString>(result));
    QVERIFY2(
        std::get<QString>(result).contains(QStringLiteral("haarcascade_frontalface_default.xml")),
        qPrintable(std::get<QString>(result)));

    // A file that is no cascade is refused the same way, not taken.
    QVERIFY(QDir(empty.path()).mkpath(QStringLiteral("haarcascades")));
    // Well-formed XML under the right name, but without a cascade in it, so the file is there and
    // only its content can be refused.
    QVERIFY(writeFile(
        empty.filePath(QStringLiteral("haarcascades/haarcascade_frontalface_default.xml")),
        "<opencv_storage></opencv_storage>"));
    const auto broken = faces::findFaces(photo(QStringLiteral("qt-logo.jpg")), empty.path());
    QVERIFY(std::holds_alternative<QString>(broken));

    // The search tells it for every picture.
    faces::FaceSearch search(empty.path());
    QSignalSpy failed(&search, &faces::FaceSearch::failed);
    QSignalSpy finished(&search, &faces::FaceSearch::finished);
    search.start({photo(QStringLiteral("qt-logo.jpg")), photo(QStringLiteral("skagen.jpg"))});
    QTRY_COMPARE(finished.size(), 1);
    // No waiting is needed here: finished comes after the last picture, so both failures have been
    // recorded.
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed.at(1).at(1).toString(), std::get<QString>(broken));
}

void TestFaces::searchTellsEachPictureInOrder()
{
    const QString junk = m_folder.filePath(QStringLiteral("junk.png"));
    QVERIFY(writeFile(junk, "not a picture"));
    faces::FaceSearch search;
    // The four signals write into this one list, so comparing it checks their order among each
    // other as well as their number.
    QStringList told;
    connect(&search, &faces::FaceSearch::found, this,
            [&told](int index, const QList<QRect> &regions) {
                told << QStringLiteral("found %1: %2").arg(index).arg(regions.size());
            });
    connect(&search, &faces::FaceSearch::failed, this, [&told](int index, const QString &reason) {
        told << QStringLiteral("failed %1").arg(index);
        // Inside a lambda QVERIFY returns only from the lambda: the test is marked as failed but
        // runs on.
        QVERIFY(!reason.isEmpty());
    });
    connect(&search, &faces::FaceSearch::progressChanged, this,
            [&told](int done, int total) { told << QStringLiteral("%1/%2").arg(done).arg(total); });
    connect(&search, &faces::FaceSearch::finished, this,
            [&told] { told << QStringLiteral("end"); });

    search.start(
        {photo(QStringLiteral("jesper_2.jpg")), junk, photo(QStringLiteral("skagen.jpg"))});
    QVERIFY(search.isRunning());
    QTRY_VERIFY(told.endsWith(QStringLiteral("end")));
    // Each picture gives found or failed, then a progress line. A failed one counts as done too,
    // so the unreadable second picture moves the progress to 2/3 and the third is still searched.
    QCOMPARE(told, QStringList({QStringLiteral("found 0: 1"), QStringLiteral("1/3"),
                                QStringLiteral("failed 1"), QStringLiteral("2/3"),
                                QStringLiteral("found 2: 0"), QStringLiteral("3/3"),
                                QStringLiteral("end")}));
    QVERIFY(!search.isRunning());

    // An empty list ends at once, and a search runs again.
    told.clear();
    // With no pictures there is no progress line, only the end.
    search.start({});
    QTRY_COMPARE(told, QStringList{QStringLiteral("end")});
}

void TestFaces::cancelEndsSearchAtOnce()
{
    faces::FaceSearch search;
    QSignalSpy found(&search, &faces::FaceSearch::found);
    QSignalSpy progress(&search, &faces::FaceSearch::progressChanged);
    QSignalSpy finished(&search, &faces::FaceSearch::finished);
    // Cancels from within the first found signal, just before that picture's progress would be
    // told. The spy on found is connected earlier and still records the signal.
    connect(&search, &faces::FaceSearch::found, &search, &faces::FaceSearch::cancel);

    search.start(QStringList(20, photo(QStringLiteral("qt-logo.jpg"))));
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!search.isRunning());
    // Whatever the thread still does, nothing more comes.
    QThreadPool::globalInstance()->waitForDone();
    // Delivers what the thread may have queued for this one before it ended; without this a late
    // signal would escape the counts below.
    QCoreApplication::processEvents();
    QCOMPARE(found.size(), 1);
    QCOMPARE(progress.size(), 0);
    QCOMPARE(finished.size(), 1);

    // Cancelling when nothing runs says nothing.
    search.cancel();
    QCOMPARE(finished.size(), 1);
}

void TestFaces::searchDestroyedWhileRunning()
{
    auto *search = new faces::FaceSearch;
    QSignalSpy progress(search, &faces::FaceSearch::progressChanged);
    search->start(QStringList(20, photo(QStringLiteral("qt-logo.jpg"))));
    // One finished picture out of twenty shows that the thread is at work, so the delete falls in
    // the middle of the search.
    QTRY_VERIFY(!progress.isEmpty());
    delete search;
    // The thread ends after its picture, touching nothing of the search.
    QThreadPool::globalInstance()->waitForDone();
    // Late calls, if there are any, run here. Nothing is compared; the test passes by reaching its
    // end.
    QCoreApplication::processEvents();
}

QTEST_MAIN(TestFaces)
#include "tst_faces.moc"
