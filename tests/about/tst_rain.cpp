/*
 * Checks the letter rain in three layers: the grid of falling drops, the image they are drawn
 * into, and the widget that shows it. LetterRain::step moves the drops and lists the cells that
 * change; RainCanvas::paint draws such a list and returns the area it touched; RainView holds one
 * of each and repaints from frame to frame. The first two are tested without a window, often on
 * hand-made drops or cells, while the widget's tests need a shown window. Sizes are in logical
 * pixels, with cells of 8 by 12.
 */
#include "about/letterrain.h"
#include "about/raincanvas.h"
#include "about/rainview.h"

#include <QPaintEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <utility>

using namespace about;

namespace {

// The cell's area in logical pixels: column 3, row 1 starts at (24, 12) and is 8 wide and 12 high.
QRect cellRect(int column, int row)
{
    return QRect(column * LetterRain::CellWidth, row * LetterRain::CellHeight,
                 LetterRain::CellWidth, LetterRain::CellHeight);
}

// Looks at the colour channels only, since an opaque black pixel still has its alpha bits set.
// QRect's bottom() and right() are the last pixels inside the area, so both loops include them.
bool allBlack(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & RGB_MASK) != 0)
                return false;
    return true;
}

// Records the areas a widget is asked to paint.
class PaintRecorder : public QObject
{
public:
    QList<QRegion> regions;

protected:
    // The region is in the widget's own coordinates and leaves out what Qt does not ask it to
    // paint. Passing the event on lets the widget still draw itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent *>(event)->region();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestRain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected rows are (head - 40) modulo (rows + 1). With 33 rows and the head at 5, -35 + 2
    // * 34 = 33, one below the last visible row; with 10 rows and the head at 3, -37 + 4 * 11 = 7.
    // No rows leaves a modulus of 1, so the answer is 0.
    void tailIsFortyRowsBackCyclically_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("tail");
        // 33 rows: r - 6 from row 6 on, r + 28 for rows 0 to 5.
        QTest::newRow("33 rows, head 0") << 33 << 0 << 28;
        QTest::newRow("33 rows, head 5") << 33 << 5 << 33;
        QTest::newRow("33 rows, head 6") << 33 << 6 << 0;
        QTest::newRow("33 rows, head 20") << 33 << 20 << 14;
        QTest::newRow("33 rows, last head row") << 33 << 34 << 28;
        // Fewer rows than the distance: wrapped more than once.
        QTest::newRow("31 rows, head 0") << 31 << 0 << 24;
        QTest::newRow("10 rows, head 3") << 10 << 3 << 7;
        QTest::newRow("no rows") << 0 << 0 << 0;
    }
    void tailIsFortyRowsBackCyclically()
    {
        QFETCH(int, rows);
        QFETCH(int, head);
        QFETCH(int, tail);
        QCOMPARE(tailRow(head, rows), tail);
    }

    // Each trail channel is a third of the head's, rounded down: at brightness 50 green goes from
    // 127 to 42, at 99 from 252 to 84.
    void colorsFollowTheBrightness_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<QRgb>("head");
        QTest::addColumn<QRgb>("trail");
        QTest::newRow("0 is black") << 0 << qRgb(0, 0, 0) << qRgb(0, 0, 0);
        QTest::newRow("50") << 50 << qRgb(74, 127, 49) << qRgb(24, 42, 16);
        QTest::newRow("99") << 99 << qRgb(148, 252, 98) << qRgb(49, 84, 32);
    }
    void colorsFollowTheBrightness()
    {
        QFETCH(int, brightness);
        QFETCH(QRgb, head);
        QFETCH(QRgb, trail);
        QCOMPARE(headColor(brightness), head);
        QCOMPARE(trailColor(brightness), trail);
    }

    // There are two drops to a column, up to 5000 in all. 3000 columns would want 6000: the first
    // 3000 drops cover each column once and the other 2000 reach columns 0 to 1999 a second time.
    // Leftover pixels make no column, so 446 / 8 gives 55 and a width of 7 gives none.
    void dropsCoverTheColumnsTwiceWithinThePool_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("drops");
        QTest::addColumn<int>("lastTwiceCovered"); // -1: none
        QTest::newRow("about window") << 446 << 55 << 110 << 54;
        QTest::newRow("pool exactly full") << 2500 * 8 << 2500 << 5000 << 2499;
        QTest::newRow("pool too small") << 3000 * 8 + 7 << 3000 << 5000 << 1999;
        QTest::newRow("narrower than a cell") << 7 << 0 << 0 << -1;
    }
    void dropsCoverTheColumnsTwiceWithinThePool()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, drops);
        QFETCH(int, lastTwiceCovered);

        const LetterRain rain(QSize(width, 374), QStringLiteral("kel"), 7);
        QCOMPARE(rain.columns(), columns);
        QCOMPARE(rain.rows(), 31);
        QCOMPARE(static_cast<int>(rain.drops().size()), drops);

        std::map<int, int> perColumn;
        for (const RainDrop &drop : rain.drops()) {
            ++perColumn[drop.column];
            QVERIFY(drop.row >= 0 && drop.row < rain.rows());
            QVERIFY(drop.speed >= 1 && drop.speed <= 3);
            QVERIFY(drop.brightness >= 0 && drop.brightness <= 99);
        }
        // A column without a drop would be absent from the map, so this size check catches gaps
        // that the loop below could not see.
        QCOMPARE(static_cast<int>(perColumn.size()), columns);
        for (const auto &[column, count] : perColumn)
            QCOMPARE(count, column <= lastTwiceCovered ? 2 : 1);
    }

    void aFrameDrawsEachDropAndMovesIt()
    {
        LetterRain rain(QSize(80, 120), QStringLiteral("kel"), 3); // 10 × 10 cells
        // The fields are column, row, speed and brightness. Replacing the pool leaves just two
        // drops, so the exact list of cells can be foretold.
        rain.drops() = {{2, 0, 1, 40}, {5, 7, 2, 0}};

        std::vector<RainCell> cells;
        rain.step(cells);
        // A head in row 0 has no trail; the other drop has both.
        QCOMPARE(cells.size(), std::size_t(5));
        // Each drop lists its erased tail first, then the trail one row above the head, then the
        // head. The tails here are at rows 4 and 0: -40 + 44 and -33 + 33.
        QCOMPARE(cells[0].change, CellChange::Erase);
        QCOMPARE(cells[0].row, tailRow(0, 10));
        QCOMPARE(cells[1].change, CellChange::Head);
        QCOMPARE(cells[1].column, 2);
        QCOMPARE(cells[1].row, 0);
        QCOMPARE(cells[1].brightness, 40);
        QCOMPARE(cells[2].change, CellChange::Erase);
        QCOMPARE(cells[2].row, tailRow(7, 10));
        QCOMPARE(cells[3].change, CellChange::Trail);
        QCOMPARE(cells[3].row, 6);
        QCOMPARE(cells[4].change, CellChange::Head);
        QCOMPARE(cells[4].row, 7);
        // Trail and head carry the same letter, an index into the three letters given above.
        QCOMPARE(cells[3].letter, cells[4].letter);
        QVERIFY(cells[4].letter >= 0 && cells[4].letter < 3);
        QCOMPARE(cells[0].column, 2);
        for (std::size_t i = 2; i < cells.size(); ++i)
            QCOMPARE(cells[i].column, 5);

        // Everything moves on the first frame; then each at its own pace.
        QCOMPARE(rain.drops()[0].row, 1);
        QCOMPARE(rain.drops()[1].row, 8);
        // A higher speed value is a slower drop: speed 1 moves in each of the three frames, speed
        // 2 in the first and third, so its row goes 8, 8, 9.
        rain.step(cells);
        QCOMPARE(rain.drops()[0].row, 2);
        QCOMPARE(rain.drops()[1].row, 8);
        rain.step(cells);
        QCOMPARE(rain.drops()[0].row, 3);
        QCOMPARE(rain.drops()[1].row, 9);
        QCOMPARE(rain.frameCount(), 3);
    }

    void dropsStartAgainAtTheTopBelowTheLastRow()
    {
        LetterRain rain(QSize(200 * 8, 120), QStringLiteral("kel"), 11); // 10 rows
        // Row 11 is rows + 1, the last place before a drop wraps. Speed 1 makes all of them move
        // in this step, and the equal speeds and brightnesses make newly drawn values show.
        for (RainDrop &drop : rain.drops())
            drop = {drop.column, 11, 1, 0};
        rain.drops()[0].row = 10;

        std::vector<RainCell> cells;
        rain.step(cells);
        // Row 10 still moves down to 11 (rows + 1); from there it wraps.
        QCOMPARE(rain.drops()[0].row, 11);
        QSet<int> speeds;
        QSet<int> brightnesses;
        for (std::size_t i = 1; i < rain.drops().size(); ++i) {
            const RainDrop &drop = rain.drops()[i];
            QCOMPARE(drop.row, 0);
            // Drops are dealt to the columns in turn, and starting again keeps the column: drop
            // 205 stays in column 5.
            QCOMPARE(drop.column, static_cast<int>(i) % 200);
            QVERIFY(drop.speed >= 1 && drop.speed <= 3);
            QVERIFY(drop.brightness >= 0 && drop.brightness <= 99);
            speeds << drop.speed;
            brightnesses << drop.brightness;
        }
        // Each drop draws its new pace and light.
        QCOMPARE(speeds.size(), 3);
        // 399 drops draw from 100 possible values, so a wide spread is expected; one draw shared
        // by all would leave a single value.
        QVERIFY(brightnesses.size() > 50);
    }

    void aFrameChangesOnlyItsCells_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("150 %") << 1.5;
        QTest::newRow("200 %") << 2.0;
    }
    void aFrameChangesOnlyItsCells()
    {
        QFETCH(qreal, ratio);
        const QSize size(446, 374);
        LetterRain rain(size, QStringLiteral("kel"), 5);
        RainCanvas canvas(size, ratio, rain.letters());
        std::vector<RainCell> cells;
        // Twenty frames first, so that the frame under test also has old letters to erase and draw
        // over.
        for (int frame = 0; frame < 20; ++frame) {
            rain.step(cells);
            canvas.paint(cells);
        }

        // A deep copy, so painting the next frame cannot alter the picture it is compared with.
        const QImage before = canvas.image().copy();
        rain.step(cells);
        const QRegion changed = canvas.paint(cells);

        QRegion expected;
        for (const RainCell &cell : cells)
            expected += cellRect(cell.column, cell.row);
        // Drops run on below the visible rows. Row 31 starts at 372, so only two of its pixel
        // lines are inside the height of 374, and row 32 starts at 384, wholly outside.
        expected &= QRect(QPoint(0, 0), size);
        QCOMPARE(changed, expected);
        QVERIFY(changed.rectCount() > 0);

        // No pixel outside the reported area changed.
        const QImage &after = canvas.image();
        QCOMPARE(after.size(), (QSizeF(size) * ratio).toSize());
        // The reported area is logical, the image is in device pixels. At 1.5 a cell becomes 12 by
        // 18 and the image 669 by 561, so cell edges still fall on whole pixels.
        const QRegion device = QTransform::fromScale(ratio, ratio).map(changed);
        int differing = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    ++differing;
                    QVERIFY2(device.contains(QPoint(x, y)),
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
        // Without this, a frame that drew nothing would pass the loop above.
        QVERIFY(differing > 0);
    }

    void headsAreDrawnInTheirBrightness()
    {
        RainCanvas canvas(QSize(80, 48), 1.0, QStringLiteral("kel"));
        // The fields are column, row, change, letter and brightness. Columns 3 and 5 begin at x =
        // 24 and 40, and row 1 covers y = 12 to 23, which the pixel loop below relies on.
        canvas.paint({{1, 1, CellChange::Head, 0, 0},
                      {3, 1, CellChange::Head, 0, 99},
                      {5, 1, CellChange::Trail, 1, 99}});
        // Brightness 0 is black, so that drop cannot be seen.
        QVERIFY(allBlack(canvas.image(), cellRect(1, 1)));
        QVERIFY(!allBlack(canvas.image(), cellRect(3, 1)));
        QVERIFY(!allBlack(canvas.image(), cellRect(5, 1)));
        int brightestHead = 0;
        int brightestTrail = 0;
        for (int y = 12; y < 24; ++y)
            for (int x = 0; x < 8; ++x) {
                brightestHead = qMax(brightestHead, qGreen(canvas.image().pixel(24 + x, y)));
                brightestTrail = qMax(brightestTrail, qGreen(canvas.image().pixel(40 + x, y)));
            }
        QVERIFY(brightestHead > brightestTrail);
        // 252 is the green of a head at brightness 99; smoothed letter edges over black can only
        // be darker.
        QVERIFY(brightestHead <= 252);

        // An erased cell is black again.
        canvas.paint({{3, 1, CellChange::Erase, 0, 0}});
        QVERIFY(allBlack(canvas.image(), cellRect(3, 1)));
    }

    // The grid stays that of the first size, 200 / 8 = 25 columns and 120 / 12 = 10 rows, though
    // the canvas grows to 300 by 240. The drops start afresh while the frame count carries on.
    void resizingClearsAndRestartsOnTheFirstGrid()
    {
        RainView view;
        view.resize(200, 120);
        view.start(QStringLiteral("kel"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int frame = 0; frame < 10; ++frame)
            view.advance();
        QVERIFY(!allBlack(view.canvas()->image(), view.canvas()->image().rect()));
        const int frames = view.rain()->frameCount();

        // No events are processed from here to the end, so no timed frame can draw on the cleared
        // canvas or raise the count.
        view.resize(300, 240);
        QCOMPARE(view.canvas()->size(), QSize(300, 240));
        QVERIFY(allBlack(view.canvas()->image(), view.canvas()->image().rect()));
        QCOMPARE(view.rain()->columns(), 25);
        QCOMPARE(view.rain()->rows(), 10);
        QCOMPARE(static_cast<int>(view.rain()->drops().size()), 50);
        for (const RainDrop &drop : view.rain()->drops())
            QVERIFY(drop.row < 10);
        QCOMPARE(view.rain()->frameCount(), frames);
    }

    void theRainRepaintsOnlyUncoveredCells()
    {
        RainView view;
        view.resize(446, 374);
        auto *panel = new QWidget(&view);
        panel->setGeometry(48, 42, 350, 291);
        // A child that fills its own background is opaque to Qt, which then leaves its area out of
        // what the parent has to paint.
        panel->setAutoFillBackground(true);
        view.start(QStringLiteral("kel"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.isRunning());

        // Past the first full paint, only frames repaint.
        QSignalSpy frames(&view, &RainView::frameShown);
        // The recorder goes in only after two frames, so the full paint that comes with showing
        // the window is not among its regions.
        QTRY_VERIFY(frames.count() >= 2);
        PaintRecorder recorder;
        view.installEventFilter(&recorder);
        QTRY_VERIFY(frames.count() >= 5 && !recorder.regions.isEmpty());

        QRegion painted;
        for (const QRegion &region : std::as_const(recorder.regions)) {
            QVERIFY(!region.intersects(panel->geometry()));
            painted += region;
        }
        // Cells, not the whole margin.
        const QRegion margin = QRegion(view.rect()) - panel->geometry();
        QVERIFY(!painted.isEmpty());
        // Repainting the whole area around the panel would also keep clear of it, so the union
        // must differ from that area as well.
        QVERIFY(painted != margin);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file follows because the
// class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestRain)
#include "tst_rain.moc"
