#include "widgets/previewpane.h"

#include <QTest>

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
};

QTEST_MAIN(TestPreviewPane)
#include "tst_previewpane.moc"
