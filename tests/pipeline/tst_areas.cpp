#include "pipeline/areas.h"
#include "pipeline/batch.h"
#include "pipeline/conversion.h"
#include "pipeline/preview.h"
#include "pipeline/toolworker.h"
#include "platform/filenames.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>
#include <utility>

using namespace pipeline;

namespace {

// G'MIC takes its time on a busy machine.
constexpr int ToolWait = 120000;

// The picture as the list shows it: upright, 8 bits a channel.
QImage decoded(const QString &file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// The first pixel at which two pictures differ inside `rect` (`inside`
// set) or outside it, as "x,y"; empty when there is none.
QString firstDifference(const QImage &a, const QImage &b, const QList<QRect> &areas, bool inside)
{
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool in = std::any_of(areas.begin(), areas.end(),
                                        [&](const QRect &area) { return area.contains(x, y); });
            if (in == inside && a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("%1,%2: %3 for %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
        }
    }
    return {};
}

// The colours (opacity aside) within `rect`.
qsizetype coloursIn(const QImage &picture, const QRect &rect)
{
    QSet<QRgb> colours;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            colours.insert(picture.pixel(x, y) & 0xFFFFFF);
    return colours.size();
}

// Pixelated within `rect`: most pixels differ from the source's, and a few
// colours stand for many pixels (the source has nearly one a pixel).
QString notPixelated(const QImage &result, const QImage &source, const QRect &rect)
{
    qsizetype same = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            same += result.pixel(x, y) == source.pixel(x, y);
    const qsizetype pixels = qsizetype(rect.width()) * rect.height();
    const qsizetype colours = coloursIn(result, rect);
    if (same * 2 > pixels || colours * 4 > pixels)
        return QStringLiteral("%1 of %2 pixels as they were, %3 colours")
            .arg(same)
            .arg(pixels)
            .arg(colours);
    return {};
}

// Each block of `blockSize` pixels of the picture's grid is one colour
// within the area; else where it is not.
QString unevenBlock(const QImage &result, const QRect &area, int blockSize)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint corner(std::max(x / blockSize * blockSize, area.left()),
                                std::max(y / blockSize * blockSize, area.top()));
            if (result.pixel(x, y) != result.pixel(corner))
                return QStringLiteral("%1,%2").arg(x).arg(y);
        }
    }
    return {};
}

// Areas of half the picture's size, each a step further right and down.
QList<QRect> steppedAreas(QSize picture, int count)
{
    QList<QRect> areas;
    for (int i = 0; i < count; ++i)
        areas << QRect(picture.width() / 2 * i / count, picture.height() / 2 * i / count,
                       picture.width() / 2, picture.height() / 2);
    return areas;
}

// The most memory the process has held, from the kernel's count; -1 when
// it is gone.
qint64 peakMemoryOf(qint64 pid)
{
    const QByteArray status = readFile(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

// Pixelating only parts of a picture, through the real tool: in the stored
// result (from the warm worker and from the command-line tool alike) and in
// the preview.
class TestAreas : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_toolFolder;
    QString m_tempFolder;
    ToolWorker *m_worker = nullptr;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The picture converted into a PNG, in the worker or in the command-line
    // tool; empty when it failed, with the reason in `failure`.
    QByteArray converted(ConversionJob job, bool inWorker, QString *failure = nullptr)
    {
        job.toolFolder = m_toolFolder;
        job.tempFolder = m_tempFolder;
        job.output = path(QStringLiteral("result.png"));
        QFile::remove(job.output);
        Conversion conversion;
        if (inWorker)
            conversion.setWorker(m_worker);
        QSignalSpy finished(&conversion, &Conversion::finished);
        conversion.start(job);
        if (!finished.wait(ToolWait) && finished.isEmpty())
            return {};
        const auto result = finished.first().first().value<ConversionResult>();
        if (failure)
            *failure = result.failure;
        if (!result.stored)
            qWarning("%s", qPrintable(conversion.log().text()));
        if (inWorker && !conversion.log().text().contains(QStringLiteral("completed")))
            qWarning("not run in the worker: %s", qPrintable(conversion.log().text()));
        return result.stored ? readFile(job.output) : QByteArray();
    }

    // What the preview shows for `request`, and the picture it ran on.
    std::pair<QImage, QImage> previewed(PreviewRequest request)
    {
        request.toolFolder = m_toolFolder;
        request.tempFolder = m_tempFolder;
        Preview preview;
        QSignalSpy ready(&preview, &Preview::ready);
        QSignalSpy failed(&preview, &Preview::failed);
        preview.request(request);
        if (!QTest::qWaitFor([&] { return !ready.isEmpty() || !failed.isEmpty(); }, ToolWait) ||
            !failed.isEmpty()) {
            qWarning("%s", qPrintable(failed.value(0).value(0).toString()));
            return {};
        }
        if (ready.first().at(1).value<PreviewRequest>() != request)
            return {};
        return {ready.first().first().value<QImage>().convertToFormat(QImage::Format_ARGB32),
                ready.first().at(2).value<QImage>().convertToFormat(QImage::Format_ARGB32)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_toolFolder = path(QStringLiteral("tool"));
        m_tempFolder = path(QStringLiteral("private"));
        QVERIFY(QDir().mkpath(m_toolFolder));
        QVERIFY(QDir().mkpath(m_tempFolder));
        QVERIFY(QFile::link(QStringLiteral(GMIC_EXECUTABLE), toolProgram(m_toolFolder)));
        QVERIFY(QFile::link(QStringLiteral(WORKER_EXECUTABLE),
                            m_toolFolder + QStringLiteral("/gmic-worker")));
        m_worker = new ToolWorker(m_toolFolder, {}, this);

        QVERIFY(photoLike(160, 120, 3).save(path(QStringLiteral("photo.png"))));
        QImage sticker = photoLike(160, 120, 5).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < sticker.height(); ++y)
            for (int x = 0; x < sticker.width(); ++x)
                sticker.setPixel(x, y,
                                 (sticker.pixel(x, y) & 0xFFFFFF) | QRgb(40 + (x * 7 + y * 3) % 200)
                                                                        << 24);
        QVERIFY(sticker.save(path(QStringLiteral("sticker.png"))));
        // Stored on its side, 80 by 48, and turned upright by its EXIF tag.
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        QVERIFY(photoLike(80, 48, 7).save(&jpeg, "jpeg", 90));
        QVERIFY(writeFile(path(QStringLiteral("turned.jpg")), withExifOrientation(jpeg.data(), 6)));
        QVERIFY(photoLike(640, 480, 9).save(path(QStringLiteral("large.png"))));
    }

    void areasOnThePicture_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("clipped"); // empty: dropped
        QTest::addColumn<bool>("refused");
        const QSize picture(100, 80);
        QTest::newRow("inside") << QRect(10, 10, 20, 20) << QRect(10, 10, 20, 20) << false;
        QTest::newRow("the whole picture") << QRect(0, 0, 100, 80) << QRect(0, 0, 100, 80) << false;
        QTest::newRow("over the left and top edges")
            << QRect(-5, -8, 20, 20) << QRect(0, 0, 15, 12) << false;
        QTest::newRow("over the right and bottom edges")
            << QRect(90, 70, 30, 30) << QRect(90, 70, 10, 10) << false;
        QTest::newRow("larger than the picture")
            << QRect(-1, -1, 200, 200) << QRect(0, 0, 100, 80) << false;
        QTest::newRow("outside") << QRect(100, 0, 10, 10) << QRect() << true;
        QTest::newRow("beyond the bottom") << QRect(0, 80, 10, 10) << QRect() << true;
        QTest::newRow("no width") << QRect(10, 10, 0, 20) << QRect() << true;
        QTest::newRow("no height") << QRect(10, 10, 20, 0) << QRect() << true;
        QTest::newRow("drawn backwards") << QRect(30, 30, -10, -10) << QRect() << true;
    }

    // An area is cut to the picture and dropped when nothing is left of it;
    // one of no size, or outside the picture, is refused with the reason.
    void areasOnThePicture()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, clipped);
        QFETCH(bool, refused);
        const QSize picture(100, 80);
        const QRect kept(2, 3, 4, 5);
        const QList<QRect> expected =
            clipped.isEmpty() ? QList<QRect>{kept} : QList<QRect>{kept, clipped};
        QCOMPARE(clipAreas({kept, area}, picture), expected);
        QCOMPARE(Areas::problem(area, picture).isEmpty(), !refused);
        if (area.width() <= 0 || area.height() <= 0)
            QCOMPARE(Areas::problem(area), QStringLiteral("the area has no width or height"));
    }

    // Another picture's regions in proportion to its size.
    void areasInProportion_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("twice the size")
            << QSize(100, 50) << QSize(200, 100) << QRect(10, 10, 20, 10) << QRect(20, 20, 40, 20);
        QTest::newRow("other proportions")
            << QSize(100, 50) << QSize(50, 100) << QRect(10, 10, 20, 10) << QRect(5, 20, 10, 20);
        QTest::newRow("to the far edge") << QSize(300, 200) << QSize(100, 100)
                                         << QRect(150, 100, 150, 100) << QRect(50, 50, 50, 50);
        QTest::newRow("tiny stays a pixel")
            << QSize(1000, 1000) << QSize(10, 10) << QRect(999, 0, 1, 1) << QRect(9, 0, 1, 1);
        QTest::newRow("past the picture, cut") << QSize(100, 100) << QSize(200, 200)
                                               << QRect(90, 90, 50, 50) << QRect(180, 180, 20, 20);
    }

    void areasInProportion()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        QCOMPARE(pipeline::scaledAreas({area}, from, to), QList<QRect>{expected});
        QVERIFY(pipeline::scaledAreas({area}, from, QSize()).isEmpty());
        QVERIFY(pipeline::scaledAreas({QRect(500, 500, 5, 5)}, {100, 100}, to).isEmpty());
    }

    void areasOnAPreview_data()
    {
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("cut"); // empty: a copy reduced 4 times
        QTest::addColumn<QList<QRect>>("expected");
        QTest::newRow("on whole pixels of the copy")
            << QList<QRect>{{40, 20, 80, 40}} << QRect() << QList<QRect>{{10, 5, 20, 10}};
        QTest::newRow("widened to the copy's pixels")
            << QList<QRect>{{41, 22, 2, 5}, {399, 299, 1, 1}} << QRect()
            << QList<QRect>{{10, 5, 1, 2}, {99, 74, 1, 1}};
        QTest::newRow("outside the picture")
            << QList<QRect>{{400, 0, 40, 40}} << QRect() << QList<QRect>{};
        QTest::newRow("on a cut, moved and cut to it")
            << QList<QRect>{{90, 110, 30, 30}, {0, 0, 10, 10}, {150, 100, 100, 10}}
            << QRect(100, 100, 80, 60) << QList<QRect>{{0, 10, 20, 30}, {50, 0, 30, 10}};
    }

    // The areas of a picture of 400 by 300 where a preview runs the effect.
    void areasOnAPreview()
    {
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, cut);
        QFETCH(QList<QRect>, expected);
        QCOMPARE(cut.isEmpty() ? areasOnCopy(areas, {400, 300}, {100, 75}) : areasOnCut(areas, cut),
                 expected);
    }

    void onlyTheAreasArePixelated_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<QList<QRect>>("areas"); // upright; the last partly outside
        const QList<QRect> onPhoto{{8, 10, 50, 40}, {120, 70, 60, 70}};
        // Blocks of 10 pixels, of 12 (the last column cut to 4 by the edge),
        // and of 4 on the turned photo's 48 by 80.
        QTest::newRow("Simple 10%") << "photo.png" << Effect::Simple << 10 << 0 << onPhoto;
        QTest::newRow("Simple 12 px") << "photo.png" << Effect::Simple << 5 << 12 << onPhoto;
        QTest::newRow("Quadtree 20%") << "photo.png" << Effect::Quadtree << 20 << 0 << onPhoto;
        QTest::newRow("Quadtree 12 px") << "photo.png" << Effect::Quadtree << 5 << 12 << onPhoto;
        QTest::newRow("Simple 10% with transparency")
            << "sticker.png" << Effect::Simple << 10 << 0 << onPhoto;
        QTest::newRow("Quadtree 20% with transparency")
            << "sticker.png" << Effect::Quadtree << 20 << 0 << onPhoto;
        QTest::newRow("overlapping areas") << "photo.png" << Effect::Simple << 10 << 0
                                           << QList<QRect>{{8, 10, 50, 40}, {30, 30, 50, 40}};
        const QList<QRect> onTurned{{2, 4, 20, 24}, {30, 60, 30, 30}};
        QTest::newRow("EXIF orientation 6, Simple 25%")
            << "turned.jpg" << Effect::Simple << 25 << 0 << onTurned;
        QTest::newRow("EXIF orientation 6, Quadtree 5%")
            << "turned.jpg" << Effect::Quadtree << 5 << 0 << onTurned;
    }

    // Outside the areas every pixel is the source's; inside, Simple's blocks
    // are the whole picture's result, to the pixel, and Quadtree's cells are
    // whole blocks, or about as many a pixel as on the whole picture. The
    // worker and the command-line tool store the same bytes.
    void onlyTheAreasArePixelated()
    {
        QFETCH(QString, picture);
        QFETCH(Effect, effect);
        QFETCH(int, scale);
        QFETCH(int, blockSize);
        QFETCH(QList<QRect>, areas);
        const QString input = path(picture);
        const QImage source = decoded(input);
        const QList<QRect> clipped = clipAreas(areas, source.size());
        QCOMPARE(clipped.size(), areas.size());

        ConversionJob job;
        job.input = input;
        job.effect = effect;
        job.scale = scale;
        job.blockSize = blockSize;
        const QImage whole =
            QImage::fromData(converted(job, true)).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(whole.size(), source.size());

        job.areas = areas;
        const QByteArray inWorker = converted(job, true);
        QVERIFY(!inWorker.isEmpty());
        QVERIFY(inWorker == converted(job, false));
        const QImage result = QImage::fromData(inWorker).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(result.size(), source.size());

        const QString outside = firstDifference(result, source, clipped, false);
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        for (const QRect &area : clipped) {
            const QString flat = notPixelated(result, source, area);
            QVERIFY2(flat.isEmpty(), qPrintable(flat));
            if (blockSize > 0) {
                const QString uneven = unevenBlock(result, area, blockSize);
                QVERIFY2(uneven.isEmpty(), qPrintable(uneven));
            }
            if (effect == Effect::Quadtree && blockSize == 0) {
                // Without scaling the splits to the area, a small area would
                // get as many as the whole picture: nearly a cell a pixel.
                const qsizetype cells = coloursIn(result, area);
                const qsizetype ofWhole = coloursIn(whole, area);
                QVERIFY2(cells * 3 >= ofWhole && cells <= ofWhole * 3,
                         qPrintable(QStringLiteral("%1 colours, %2 on the whole picture")
                                        .arg(cells)
                                        .arg(ofWhole)));
            }
        }
        if (effect == Effect::Simple) {
            // Where areas overlap, the later one is drawn last.
            const QList<QRect> last{clipped.last()};
            QString same = firstDifference(result, whole, last, true);
            QVERIFY2(same.isEmpty(), qPrintable(same));
            const QRect first = clipped.first();
            for (int y = first.top(); y <= first.bottom(); ++y)
                for (int x = first.left(); x <= first.right(); ++x)
                    if (!clipped.last().contains(x, y) && result.pixel(x, y) != whole.pixel(x, y))
                        QFAIL(qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }

    void coveredAreasAreLeftOut_data()
    {
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QList<QRect>>("drawn");
        const QRect a(10, 10, 50, 40), b(40, 30, 60, 40), inA(20, 20, 10, 10);
        QTest::newRow("one given 20 times") << QList<QRect>(20, a) << QList<QRect>{a};
        QTest::newRow("given again after another") << QList<QRect>{a, b, a} << QList<QRect>{b, a};
        QTest::newRow("inside a later one") << QList<QRect>{inA, b, a} << QList<QRect>{b, a};
        // Drawn last, over the other's pixels, with its own.
        QTest::newRow("inside an earlier one") << QList<QRect>{a, inA} << QList<QRect>{a, inA};
        QTest::newRow("overlapping") << QList<QRect>{a, b} << QList<QRect>{a, b};
    }

    // An area that a later one is drawn over whole costs the tool nothing:
    // the command is the one without it.
    void coveredAreasAreLeftOut()
    {
        QFETCH(QList<QRect>, areas);
        QFETCH(QList<QRect>, drawn);
        QCOMPARE(uncoveredAreas(areas), drawn);
        for (const Effect effect : {Effect::Simple, Effect::Quadtree}) {
            for (const int blockSize : {0, 12}) {
                const auto command = [&](const QList<QRect> &given) {
                    return makeToolCommand(
                               effect, 10, QStringLiteral("in.png"), QStringLiteral("out.png"),
                               {.blockSize = blockSize, .picture = {160, 120}, .areas = given})
                        .arguments;
                };
                QCOMPARE(command(areas), command(drawn));
            }
        }
    }

    void overlappingAreasShowTheSource_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<QList<QRect>>("areas");
        const QList<QRect> overlapping{{8, 10, 50, 40}, {30, 30, 50, 40}, {100, 20, 40, 40}};
        // Apart, but the second's crop, widened to whole blocks of 10, takes
        // in the first's last column.
        const QList<QRect> sharingABlock{{8, 10, 25, 40}, {33, 10, 30, 40}};
        QTest::newRow("Simple 10%") << "photo.png" << Effect::Simple << 10 << 0 << overlapping;
        QTest::newRow("Simple 10%, sharing a block")
            << "photo.png" << Effect::Simple << 10 << 0 << sharingABlock;
        QTest::newRow("Quadtree 20%") << "photo.png" << Effect::Quadtree << 20 << 0 << overlapping;
        QTest::newRow("Quadtree 12 px")
            << "photo.png" << Effect::Quadtree << 5 << 12 << overlapping;
        QTest::newRow("Quadtree 20% with transparency")
            << "sticker.png" << Effect::Quadtree << 20 << 0 << overlapping;
    }

    // Each area shows the effect on the source's own pixels, as it does
    // alone, also where an earlier one was drawn before its crop was
    // taken; where areas overlap the later one is drawn last.
    void overlappingAreasShowTheSource()
    {
        QFETCH(QString, picture);
        QFETCH(Effect, effect);
        QFETCH(int, scale);
        QFETCH(int, blockSize);
        QFETCH(QList<QRect>, areas);
        ConversionJob job;
        job.input = path(picture);
        job.effect = effect;
        job.scale = scale;
        job.blockSize = blockSize;
        const QImage source = decoded(job.input);
        QList<QImage> alone;
        for (const QRect &area : areas) {
            job.areas = {area};
            alone << QImage::fromData(converted(job, true)).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(alone.last().size(), source.size());
        }
        job.areas = areas;
        const QImage result =
            QImage::fromData(converted(job, true)).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(result.size(), source.size());
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                QRgb expected = source.pixel(x, y);
                for (qsizetype i = 0; i < areas.size(); ++i)
                    if (areas[i].contains(x, y))
                        expected = alone[i].pixel(x, y);
                if (result.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1,%2: %3 for %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(result.pixel(x, y), 8, 16)
                                         .arg(expected, 8, 16)));
            }
        }
    }

    // The tool holds one area's crop at a time: many areas that overlap
    // take little more memory than one, where each crop kept to the end
    // would take as much again as the picture every few areas. What a batch
    // counts for each effect is enough.
    void manyAreasTakeLittleMoreMemory_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::newRow("Simple") << Effect::Simple;
        QTest::newRow("Quadtree") << Effect::Quadtree;
    }

    void manyAreasTakeLittleMoreMemory()
    {
        QFETCH(const Effect, effect);
        const QSize size(2000, 1500);
        const QString input = path(QStringLiteral("memory.jpg"));
        QVERIFY(photoLike(size.width(), size.height()).save(input, "jpeg", 90));
        qint64 peak[2] = {};
        for (const int count : {1, 20}) {
            ToolWorker worker(m_toolFolder);
            CommandLog log;
            QSignalSpy finished(&worker, &ToolWorker::finished);
            worker.run(makeToolCommand(effect, 5, input, path(QStringLiteral("m.png")),
                                       {.picture = size, .areas = steppedAreas(size, count)}),
                       log);
            QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
            QCOMPARE(finished.first().first().value<WorkerOutcome>().kind,
                     WorkerOutcome::Kind::Succeeded);
            peak[count > 1] = peakMemoryOf(worker.processId());
            QVERIFY(peak[count > 1] > 0);
            // What a batch counts for it is enough.
            QVERIFY2(peak[count > 1] <= conversionMemory(size, steppedAreas(size, count), effect),
                     qPrintable(QStringLiteral("%1 MB").arg(peak[count > 1] >> 20)));
        }
        QVERIFY2(
            peak[1] < peak[0] * 3 / 2,
            qPrintable(
                QStringLiteral("%1 MB for 20, %2 MB for 1").arg(peak[1] >> 20).arg(peak[0] >> 20)));
    }

    void budget_data()
    {
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<bool>("withCopy"); // else as much as without areas
        const QSize picture(4000, 3000);
        const QRect whole(QPoint(), picture);
        QTest::newRow("one area") << QList<QRect>{{100, 100, 800, 900}} << false;
        QTest::newRow("the whole picture, 20 times") << QList<QRect>(20, whole) << false;
        QTest::newRow("one inside a later one")
            << QList<QRect>{{200, 200, 10, 10}, {100, 100, 800, 900}} << false;
        QTest::newRow("two") << QList<QRect>{{100, 100, 800, 900}, {2000, 100, 800, 900}} << true;
        QTest::newRow("60 overlapping") << steppedAreas(picture, 60) << true;
    }

    // A batch counts for a picture with areas what the tool holds (see
    // manyAreasTakeLittleMoreMemory()): the picture, one crop at a time,
    // and the copy it draws on when it may need one, however many areas
    // there are.
    void budget()
    {
        QFETCH(QList<QRect>, areas);
        QFETCH(bool, withCopy);
        const QSize picture(4000, 3000);
        const qint64 plain = conversionMemory(picture);
        const qint64 withTwo =
            conversionMemory(picture, {{100, 100, 800, 900}, {2000, 100, 800, 900}});
        QVERIFY(withTwo > plain);
        QCOMPARE(conversionMemory(picture, areas), withCopy ? withTwo : plain);
    }

    // A picture none of whose areas lies on it is not converted at all:
    // neither the whole of it nor none of it is what was asked for.
    void areasOutsideThePictureFail()
    {
        ConversionJob job;
        job.input = path(QStringLiteral("photo.png"));
        job.areas = {{200, 0, 20, 20}};
        QString failure;
        QVERIFY(converted(job, false, &failure).isEmpty());
        QCOMPARE(failure, QStringLiteral("no area to pixelate lies on the picture"));
        QVERIFY(!QFile::exists(path(QStringLiteral("result.png"))));
    }

    // A batch hands each picture's areas to its conversion.
    void aBatchPixelatesTheAreas()
    {
        const QString destination = path(QStringLiteral("batch"));
        const QList<QRect> areas{{100, 20, 40, 30}};
        std::optional<BatchImage> image = BatchImage{
            .input = platform::FileName(path(QStringLiteral("photo.png"))),
            .destination = destination,
            .format = QStringLiteral("PNG"),
            .scale = 10,
        };
        image->areas = areas;
        Batch batch;
        QSignalSpy finished(&batch, &Batch::finished);
        QSignalSpy imageFinished(&batch, &Batch::imageFinished);
        batch.start(m_toolFolder, m_tempFolder, [&image] { return std::exchange(image, {}); });
        QVERIFY(finished.wait(ToolWait) || !finished.isEmpty());
        const auto result = imageFinished.first().at(1).value<ConversionResult>();
        QVERIFY2(result.stored, qPrintable(result.failure));
        const QImage stored = decoded(result.storedAs);
        const QImage source = decoded(path(QStringLiteral("photo.png")));
        const QString outside = firstDifference(stored, source, areas, false);
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        const QString flat = notPixelated(stored, source, areas.first());
        QVERIFY2(flat.isEmpty(), qPrintable(flat));
    }

    void previewShowsTheSame_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<QRect>("region"); // empty: the copy reduced to 320 by 240
        const QList<QRect> areas{{40, 60, 200, 160}, {500, 300, 200, 200}};
        for (const QRect &region : {QRect(), QRect(200, 180, 200, 150)}) {
            const char *where = region.isEmpty() ? "reduced" : "1:1";
            QTest::addRow("Simple 10%%, %s", where) << Effect::Simple << 10 << 0 << region;
            QTest::addRow("Simple 12 px, %s", where) << Effect::Simple << 5 << 12 << region;
            QTest::addRow("Quadtree 20%%, %s", where) << Effect::Quadtree << 20 << 0 << region;
        }
        QTest::newRow("1:1 without an area in it")
            << Effect::Simple << 10 << 0 << QRect(300, 20, 150, 100);
    }

    // The preview pixelates the same areas, on the reduced copy and on a
    // cut at full size: outside them its picture is the one the effect ran
    // on, inside it is pixelated.
    void previewShowsTheSame()
    {
        QFETCH(Effect, effect);
        QFETCH(int, scale);
        QFETCH(int, blockSize);
        QFETCH(QRect, region);
        PreviewRequest request;
        request.image = path(QStringLiteral("large.png"));
        request.effect = effect;
        request.scale = scale;
        request.area = {320, 240};
        request.region = region;
        request.blockSize = blockSize;
        request.areas = {{40, 60, 200, 160}, {500, 300, 200, 200}};
        const auto [picture, original] = previewed(request);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), region.isEmpty() ? QSize(320, 240) : region.size());
        QCOMPARE(original.size(), picture.size());
        const QList<QRect> shown = region.isEmpty()
                                       ? areasOnCopy(request.areas, {640, 480}, {320, 240})
                                       : areasOnCut(request.areas, region);
        const QString outside = firstDifference(picture, original, shown, false);
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        for (const QRect &area : shown) {
            const QString flat = notPixelated(picture, original, area);
            QVERIFY2(flat.isEmpty(), qPrintable(flat));
        }
        if (shown.isEmpty())
            QCOMPARE(picture, decoded(request.image).copy(region));
    }
};

QTEST_MAIN(TestAreas)
#include "tst_areas.moc"
