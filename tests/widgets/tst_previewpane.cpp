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
};

QTEST_MAIN(TestPreviewPane)
#include "tst_previewpane.moc"
