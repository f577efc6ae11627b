/*
 * Checks the geometry behind a 1:1 preview against worked numbers, with a table of rows for each
 * test, and against properties that have to hold for every row. The pieces build on one another: a
 * centre and a pane size give a region, the region is widened to the effect's block borders to
 * give a cut, and the cut comes with factors that correct the scale for its smaller size. The grid
 * checked first then serves as the yardstick for the cuts. Turned pictures are checked by writing
 * a TIFF to a temporary folder and reading it back through Qt's reader.
 */
#include "pipeline/previewregion.h"

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <utility>

using namespace pipeline;

// QTest keeps column values by meta-type, so the flags type has to be declared before addColumn
// and QFETCH name it.
Q_DECLARE_METATYPE(QImageIOHandler::Transformations)

// Where the 1:1 view looks and what the effect runs on for it.
class TestPreviewRegion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tool's blocks, as G'MIC 2.9 lays them: counted by rounding, at
    // least one, starting where enlarging them back puts them.
    void simpleBlocks_data()
    {
        // The scale is a percentage: the count is length * scale / 100 rounded, and a block starts
        // at block * length / count rounded up. For 401 pixels at 5 that is 20.05, so 20 blocks,
        // and the starts 20.05, 40.1 and 60.15 become 21, 41 and 61.
        QTest::addColumn<int>("length");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("starts"); // of the first blocks
        QTest::newRow("20 pixels") << 4000 << 5.0 << 200 << QList<int>{0, 20, 40, 60};
        QTest::newRow("19.96 pixels") << 4032 << 5.0 << 202 << QList<int>{0, 20, 40, 60};
        QTest::newRow("20.05 pixels") << 401 << 5.0 << 20 << QList<int>{0, 21, 41, 61};
        QTest::newRow("33 1/3 pixels") << 400 << 3.0 << 12 << QList<int>{0, 34, 67, 100, 134};
        QTest::newRow("14.4 pixels") << 130 << 7.0 << 9 << QList<int>{0, 15, 29, 44, 58};
        QTest::newRow("3.5 pixels") << 7 << 30.0 << 2 << QList<int>{0, 4, 7};
        // 10 * 1 / 100 rounds to 0, so the minimum of one block takes over and covers all 10
        // pixels.
        QTest::newRow("fewer pixels than a block") << 10 << 1.0 << 1 << QList<int>{0, 10};
        QTest::newRow("a fraction of a scale") << 600 << 4.5 << 27 << QList<int>{0, 23, 45};
    }

    void simpleBlocks()
    {
        QFETCH(int, length);
        QFETCH(double, scale);
        QFETCH(int, count);
        QFETCH(QList<int>, starts);
        const BlockGrid grid = simpleGrid(length, scale);
        QCOMPARE(grid.count, count);
        for (int block = 0; block < starts.size(); ++block)
            QCOMPARE(grid.start(block), starts[block]);
        // start() also takes the index one past the last block, which lets the loop below ask for
        // start(block + 1) in the last block too.
        QCOMPARE(grid.start(count), length);
        // Every pixel lies in the block it is counted to.
        for (int x = 0; x < length; ++x) {
            // blockAt() has to agree with the rounding up in start(): at 20.05 pixels to a block,
            // pixel 20 is still in block 0, because block 1 starts at 21.
            const int block = grid.blockAt(x);
            QVERIFY2(grid.start(block) <= x && x < grid.start(block + 1),
                     qPrintable(QString::number(x)));
        }
    }

    void regions_data()
    {
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected");
        const QSize photo(4000, 3000);
        // The view begins half its size before the centre: 2000 - 300 = 1700 and 1500 - 225 =
        // 1275. The odd view below gets the same corner, since half of 601 is taken as 300.
        QTest::newRow("inside") << QPoint(2000, 1500) << QSize(600, 450) << photo
                                << QRect(1700, 1275, 600, 450);
        QTest::newRow("odd view") << QPoint(2000, 1500) << QSize(601, 451) << photo
                                  << QRect(1700, 1275, 601, 451);
        QTest::newRow("past the top left corner")
            << QPoint(-50, 10) << QSize(600, 450) << photo << QRect(0, 0, 600, 450);
        // Centring would begin at 3990 - 300 = 3690; the region is pushed back to 4000 - 600 =
        // 3400, so it keeps the view's full size at an edge instead of being clipped.
        QTest::newRow("at the right edge")
            << QPoint(3990, 1500) << QSize(600, 450) << photo << QRect(3400, 1275, 600, 450);
        QTest::newRow("past the bottom right corner")
            << QPoint(9000, 9000) << QSize(600, 450) << photo << QRect(3400, 2550, 600, 450);
        QTest::newRow("picture smaller than the pane")
            << QPoint(5, 5) << QSize(600, 450) << QSize(120, 90) << QRect(0, 0, 120, 90);
        // Each side is settled on its own: the width is taken whole from 0, while the height would
        // begin at 900 - 225 = 675 and is pushed back to 1000 - 450 = 550.
        QTest::newRow("narrower than the pane, taller")
            << QPoint(50, 900) << QSize(600, 450) << QSize(200, 1000) << QRect(0, 550, 200, 450);
        QTest::newRow("no pane") << QPoint(5, 5) << QSize(0, 450) << photo << QRect();
        QTest::newRow("no picture") << QPoint(5, 5) << QSize(600, 450) << QSize() << QRect();
    }

    void regions()
    {
        QFETCH(QPoint, centre);
        QFETCH(QSize, view);
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        const QRect region = regionAround(centre, view, picture);
        QCOMPARE(region, expected);
        // Its centre gives it back: panning from it by nothing moves nothing.
        if (!region.isEmpty())
            QCOMPARE(regionAround(regionCentre(region), view, picture), region);
    }

    void pointsOfTheFittedView_data()
    {
        QTest::addColumn<QPointF>("fraction");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("top left") << QPointF(0, 0) << QPoint(0, 0);
        QTest::newRow("middle") << QPointF(0.5, 0.5) << QPoint(2000, 1500);
        // The fraction 1 falls on 4000, one past the last column, and is held to 3999. Fractions
        // outside 0 to 1 end on the nearest edge in the same way.
        QTest::newRow("bottom right edge") << QPointF(1, 1) << QPoint(3999, 2999);
        QTest::newRow("beside the picture") << QPointF(-0.1, 1.2) << QPoint(0, 2999);
    }

    void pointsOfTheFittedView()
    {
        QFETCH(QPointF, fraction);
        QFETCH(QPoint, expected);
        QCOMPARE(pointAt(fraction, {4000, 3000}), expected);
    }

    void cuts_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected");
        const QSize photo(4000, 3000);
        const int simple = int(Effect::Simple);
        QTest::newRow("Simple, blocks of 20")
            << simple << 5 << QRect(25, 35, 50, 40) << QSize(400, 300) << QRect(20, 20, 60, 60);
        QTest::newRow("Simple, already on the blocks")
            << simple << 5 << QRect(20, 40, 60, 40) << QSize(400, 300) << QRect(20, 40, 60, 40);
        // Columns 50 to 149 reach from block 1, which starts at 34, to block 4, which ends before
        // 167: 133 pixels. Rows 60 to 109 widen to 34 up to 134.
        QTest::newRow("Simple, blocks of 33 1/3")
            << simple << 3 << QRect(50, 60, 100, 50) << QSize(400, 300) << QRect(34, 34, 133, 100);
        // The sides have block sizes of their own: 4032 pixels make 202 blocks and 3024 make 151.
        // So x goes back to 999, the start of block 50, and y to 982, the start of block 49.
        QTest::newRow("Simple, blocks of 19.96") << simple << 5 << QRect(1000, 1000, 600, 450)
                                                 << QSize(4032, 3024) << QRect(999, 982, 618, 480);
        QTest::newRow("Simple, at the corner")
            << simple << 3 << QRect(3400, 2550, 600, 450) << photo << QRect(3400, 2534, 600, 466);
        QTest::newRow("Simple, scale 0 as it is")
            << simple << 0 << QRect(25, 35, 50, 40) << QSize(400, 300) << QRect(25, 35, 50, 40);
        QTest::newRow("Quadtree, the region") << int(Effect::Quadtree) << 5 << QRect(25, 35, 50, 40)
                                              << QSize(400, 300) << QRect(25, 35, 50, 40);
        // Only the 10 by 10 pixels on the picture count. They lie in the last block of each side,
        // so the cut is that one block.
        QTest::newRow("beyond the picture")
            << simple << 5 << QRect(390, 290, 50, 40) << QSize(400, 300) << QRect(380, 280, 20, 20);
    }

    // Simple's cut holds the region, begins and ends on the whole picture's
    // blocks, and its scale gives it as many blocks as it holds, laid as
    // the whole picture's where those are a whole number of pixels.
    void cuts()
    {
        QFETCH(int, effect);
        QFETCH(int, scale);
        QFETCH(QRect, region);
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        const RegionCut cut = cutForRegion(Effect(effect), scale, region, picture);
        QCOMPARE(cut.cut, expected);
        QVERIFY(cut.cut.contains(region & QRect(QPoint(), picture)));
        if (Effect(effect) != Effect::Simple || scale == 0) {
            QCOMPARE(cut.factorX, 1.0);
            QCOMPARE(cut.factorY, 1.0);
            return;
        }
        const auto checkSide = [&](int length, int from, int size, double factor) {
            const BlockGrid whole = simpleGrid(length, scale);
            const int first = whole.blockAt(from);
            // from + size - 1 is the cut's last pixel; from + size would already belong to the
            // next block.
            const int end = whole.blockAt(from + size - 1) + 1;
            QCOMPARE(whole.start(first), from);
            QCOMPARE(whole.start(end), from + size);
            // The factor reaches the tool with six digits (makeToolCommand).
            const double given = QString::number(scale * factor, 'g', 6).toDouble();
            const BlockGrid own = simpleGrid(size, given);
            QCOMPARE(own.count, end - first);
            // With 33 1/3 pixels to a block only the count can match: a cut of 133 pixels in 4
            // blocks has its second start at 34, or 68 in the picture, where the whole picture's
            // block starts at 67.
            if (length % whole.count == 0) {
                for (int block = 0; block <= own.count; ++block)
                    QCOMPARE(from + own.start(block), whole.start(first + block));
            }
        };
        checkSide(picture.width(), cut.cut.x(), cut.cut.width(), cut.factorX);
        checkSide(picture.height(), cut.cut.y(), cut.cut.height(), cut.factorY);
    }

    void clipsOfTurnedPictures_data()
    {
        QTest::addColumn<QImageIOHandler::Transformations>("transformation");
        using H = QImageIOHandler;
        // These are all eight combinations of mirror, flip and quarter turn.
        for (const auto &[name, turn] : std::initializer_list<std::pair<const char *, int>>{
                 {"none", H::TransformationNone},
                 {"mirrored", H::TransformationMirror},
                 {"flipped", H::TransformationFlip},
                 {"half a turn", H::TransformationRotate180},
                 {"a quarter clockwise", H::TransformationRotate90},
                 {"mirrored, a quarter", H::TransformationMirrorAndRotate90},
                 {"flipped, a quarter", H::TransformationFlipAndRotate90},
                 {"a quarter anticlockwise", H::TransformationRotate270}})
            QTest::newRow(name) << H::Transformations(turn);
    }

    // Checked against the reader itself, on a picture stored turned (a TIFF
    // keeps its pixels as they are): the stored rectangle it is given gives
    // the upright picture's part, pixel for pixel.
    void clipsOfTurnedPictures()
    {
        QFETCH(QImageIOHandler::Transformations, transformation);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("turned.tif"));
        // Sides of at most 200 keep x and y within a colour byte, so red and green alone make
        // every pixel unique and a shifted or mirrored part cannot pass. Unequal sides show up a
        // swapped width and height.
        QImage stored(200, 100, QImage::Format_RGB32);
        for (int y = 0; y < stored.height(); ++y) {
            for (int x = 0; x < stored.width(); ++x)
                stored.setPixel(x, y, qRgb(x, y, (x * 7 + y * 3) % 256));
        }
        QImageWriter writer(file, "tiff");
        writer.setTransformation(transformation);
        QVERIFY2(writer.write(stored), qPrintable(writer.errorString()));

        QImageReader whole(file);
        whole.setAutoTransform(true);
        // Makes sure the file kept its orientation; otherwise the turned rows would only test an
        // upright picture.
        QCOMPARE(whole.transformation(), transformation);
        const QImage upright = whole.read();
        QVERIFY(!upright.isNull());
        // The first part fits both 200 by 100 and 100 by 200. The last is trimmed on the left and
        // at the bottom only, so a mix-up of opposite edges shows.
        for (const QRect &part : {QRect(10, 20, 30, 40), QRect(0, 0, 1, 1),
                                  QRect(QPoint(), upright.size()).adjusted(5, 0, 0, -3)}) {
            QImageReader reader(file);
            reader.setAutoTransform(true);
            // The clip has to be set before read(), and it is in stored pixels, while `part` is in
            // upright ones.
            reader.setClipRect(storedRect(part, reader.size(), reader.transformation()));
            const QImage cut = reader.read();
            // QImage's comparison also looks at the format, so both sides are brought to one
            // format and only the pixels decide.
            QCOMPARE(cut.convertToFormat(QImage::Format_RGB32),
                     upright.copy(part).convertToFormat(QImage::Format_RGB32));
        }
    }
};

QTEST_GUILESS_MAIN(TestPreviewRegion)
#include "tst_previewregion.moc"
