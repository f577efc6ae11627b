#include "widgets/previewpane.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A plain picture of `size`: what the pane shows does not matter here.
QImage plain(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 60));
    return image;
}

// One press, a move in two steps, and a release, as a hand drags.
void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, (from + to) / 2);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

} // namespace

class TestPreviewPane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fittingThePreview_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("wide into tall")
            << QSize(200, 100) << QRect(0, 0, 100, 100) << QRect(0, 25, 100, 50);
        QTest::newRow("tall into wide")
            << QSize(100, 200) << QRect(10, 0, 300, 100) << QRect(135, 0, 50, 100);
        QTest::newRow("small is enlarged")
            << QSize(10, 10) << QRect(0, 0, 80, 40) << QRect(20, 0, 40, 40);
        QTest::newRow("no picture") << QSize() << QRect(0, 0, 80, 40) << QRect();
    }

    void fittingThePreview()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        QCOMPARE(widgets::fittedRect(picture, area), expected);
    }

    // Blocks enlarged to the pane keep hard edges: every pixel drawn is one
    // of the picture's colours, none a blend.
    void blocksKeepHardEdges()
    {
        QImage checker(4, 3, QImage::Format_RGB32);
        for (int y = 0; y < checker.height(); ++y) {
            for (int x = 0; x < checker.width(); ++x)
                checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(200, 0, 0));
        }
        widgets::PreviewPane pane;
        pane.resize(400, 300);
        pane.setImage(checker, QStringLiteral("checker.png"));
        QCOMPARE(pane.source(), QStringLiteral("checker.png"));
        const QImage drawn = pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect picture = widgets::fittedRect(checker.size(), pane.rect());
        QCOMPARE(picture, QRect(0, 0, 400, 300));
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb pixel = drawn.pixel(x, y);
                QVERIFY2(pixel == qRgb(255, 255, 255) || pixel == qRgb(200, 0, 0),
                         qPrintable(QStringLiteral("%1,%2: #%3").arg(x).arg(y).arg(pixel, 0, 16)));
            }
        }
        pane.clear();
        QVERIFY(pane.image().isNull());
        QVERIFY(pane.source().isEmpty());
    }

    // A pane of 400 x 300 in the regions mode, showing a picture whose full
    // size is `full` as `shown` (a reduced copy, or a part at 1:1).
    void openPane(widgets::PreviewPane &pane, QSize full, QSize shown, const QRect &part = {})
    {
        pane.resize(400, 300);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.setPictureFrame(full, part);
        pane.setImage(plain(shown), QStringLiteral("picture.png"), {}, !part.isEmpty());
        pane.setRegionsMode(true);
    }

    void drawingGivesThePicturesPixels_data()
    {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QRect>("part");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("expected");
        // Fitted at (0, 50) 400 x 200: five picture pixels to one.
        QTest::newRow("wide, reduced")
            << QSize(2000, 1000) << QSize(200, 100) << QRect() << QPoint(100, 100)
            << QPoint(300, 150) << QRect(500, 250, 1000, 250);
        QTest::newRow("drawn up and left")
            << QSize(2000, 1000) << QSize(200, 100) << QRect() << QPoint(300, 150)
            << QPoint(100, 100) << QRect(500, 250, 1000, 250);
        // Fitted at (125, 0) 150 x 300: four to one.
        QTest::newRow("tall, reduced")
            << QSize(600, 1200) << QSize(150, 300) << QRect() << QPoint(150, 30) << QPoint(250, 270)
            << QRect(100, 120, 400, 960);
        // Enlarged ten times from (0, 0).
        QTest::newRow("small, enlarged")
            << QSize(40, 30) << QSize(40, 30) << QRect() << QPoint(20, 30) << QPoint(200, 100)
            << QRect(2, 3, 18, 7);
        QTest::newRow("past the picture's edge")
            << QSize(800, 600) << QSize(400, 300) << QRect() << QPoint(200, 150) << QPoint(500, 420)
            << QRect(400, 300, 400, 300);
        // A 1:1 view of the part at (300, 200), drawn from (100, 75).
        QTest::newRow("part at full size")
            << QSize(1000, 800) << QSize(200, 150) << QRect(300, 200, 200, 150) << QPoint(150, 100)
            << QPoint(250, 200) << QRect(350, 225, 100, 100);
    }

    void drawingGivesThePicturesPixels()
    {
        QFETCH(QSize, full);
        QFETCH(QSize, shown);
        QFETCH(QRect, part);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QRect, expected);
        widgets::PreviewPane pane;
        openPane(pane, full, shown, part);
        QSignalSpy edited(&pane, &widgets::PreviewPane::areasEdited);
        drag(&pane, from, to);
        QCOMPARE(edited.size(), 1);
        QCOMPARE(edited.first().first().value<QList<QRect>>(), QList<QRect>{expected});
        QCOMPARE(pane.areas(), QList<QRect>{expected});
        QCOMPARE(pane.selectedArea(), 0);
    }

    // A click, or a slip of the mouse, draws nothing; outside the mode a
    // drag is not drawing at all.
    void smallOrOutsideTheModeDrawsNothing()
    {
        widgets::PreviewPane pane;
        openPane(pane, {800, 600}, {400, 300});
        QSignalSpy edited(&pane, &widgets::PreviewPane::areasEdited);
        QTest::mouseClick(&pane, Qt::LeftButton, {}, QPoint(100, 100));
        drag(&pane, QPoint(100, 100), QPoint(102, 150));
        pane.setRegionsMode(false);
        drag(&pane, QPoint(100, 100), QPoint(200, 200));
        QVERIFY(pane.areas().isEmpty());
        QCOMPARE(edited.size(), 0);
        QCOMPARE(pane.selectedArea(), -1);
    }

    void movingAndResizing_data()
    {
        // The area (100, 100) 200 x 100 of an 800 x 600 picture shown at
        // half size: (50, 50) to (150, 100) on the pane.
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<Qt::CursorShape>("cursor");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("moved") << QPoint(100, 75) << QPoint(120, 85) << Qt::SizeAllCursor
                               << QRect(140, 120, 200, 100);
        QTest::newRow("moved no further than the edge")
            << QPoint(100, 75) << QPoint(390, 75) << Qt::SizeAllCursor << QRect(600, 100, 200, 100);
        QTest::newRow("right edge")
            << QPoint(150, 75) << QPoint(170, 75) << Qt::SizeHorCursor << QRect(100, 100, 240, 100);
        QTest::newRow("top edge") << QPoint(100, 49) << QPoint(100, 40) << Qt::SizeVerCursor
                                  << QRect(100, 82, 200, 118);
        QTest::newRow("bottom left corner")
            << QPoint(51, 99) << QPoint(41, 109) << Qt::SizeBDiagCursor << QRect(80, 100, 220, 120);
        QTest::newRow("top left corner past the other")
            << QPoint(50, 50) << QPoint(300, 250) << Qt::SizeFDiagCursor << QRect(299, 199, 1, 1);
    }

    void movingAndResizing()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(Qt::CursorShape, cursor);
        QFETCH(QRect, expected);
        widgets::PreviewPane pane;
        openPane(pane, {800, 600}, {400, 300});
        const QRect other(700, 500, 50, 50);
        pane.setAreas({QRect(100, 100, 200, 100), other});
        QSignalSpy edited(&pane, &widgets::PreviewPane::areasEdited);
        // Hovering shows what a press takes hold of. (Two moves: one to
        // where the last test left the mouse would not be sent.)
        QTest::mouseMove(&pane, from + QPoint(1, 1));
        QTest::mouseMove(&pane, from);
        QCOMPARE(pane.cursor().shape(), cursor);
        drag(&pane, from, to);
        QCOMPARE(edited.size(), 1);
        const QList<QRect> areas{expected, other};
        QCOMPARE(edited.first().first().value<QList<QRect>>(), areas);
        QCOMPARE(pane.areas(), areas);
    }

    void selectingAndDeleting()
    {
        widgets::PreviewPane pane;
        openPane(pane, {800, 600}, {400, 300});
        const QRect first(100, 100, 200, 100);
        const QRect second(500, 300, 100, 100);
        pane.setAreas({first, second});
        QSignalSpy edited(&pane, &widgets::PreviewPane::areasEdited);
        QSignalSpy mode(&pane, &widgets::PreviewPane::regionsModeChanged);
        // A click chooses one and changes nothing.
        QTest::mouseClick(&pane, Qt::LeftButton, {}, QPoint(275, 175));
        QCOMPARE(pane.selectedArea(), 1);
        QCOMPARE(edited.size(), 0);
        QTest::keyClick(&pane, Qt::Key_Delete);
        QCOMPARE(edited.size(), 1);
        QCOMPARE(pane.areas(), QList<QRect>{first});
        QCOMPARE(pane.selectedArea(), -1);
        // With none chosen Delete does nothing; Esc leaves the mode.
        QTest::keyClick(&pane, Qt::Key_Delete);
        QCOMPARE(edited.size(), 1);
        QTest::keyClick(&pane, Qt::Key_Escape);
        QVERIFY(!pane.isRegionsMode());
        QCOMPARE(mode.size(), 1);
        QCOMPARE(mode.first().first().toBool(), false);
        // Outside the mode nothing is chosen or deleted.
        QTest::mouseClick(&pane, Qt::LeftButton, {}, QPoint(100, 75));
        pane.deleteSelectedArea();
        QCOMPARE(pane.areas(), QList<QRect>{first});
    }
};

QTEST_MAIN(TestPreviewPane)
#include "tst_previewpane.moc"
