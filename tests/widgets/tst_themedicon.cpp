#include "iconcontrast.h"
#include "widgets/themedicon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

const QString Artwork = QStringLiteral(ARTWORK_FOLDER);

QByteArray artwork(const QString &name)
{
    QFile file(QDir(Artwork).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QPalette lightPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

QColor centre(const QIcon &icon, int size)
{
    return icon.pixmap(size, size).toImage().pixelColor(size / 2, size / 2);
}

} // namespace

class TestThemedIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contrast_data()
    {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same colour")
            << QColor(0x35, 0x35, 0x35) << QColor(0x35, 0x35, 0x35) << 1.0;
        // The grey that just passes for text on white.
        QTest::newRow("grey on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        QTest::newRow("order does not count")
            << QColor(Qt::white) << QColor(0x76, 0x76, 0x76) << 4.54;
    }

    void contrast()
    {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(widgets::contrastRatio(first, second) - ratio) < 0.01,
                 qPrintable(QString::number(widgets::contrastRatio(first, second))));
    }

    // Every picture of the program keeps a clear outline on Fusion's light
    // palette (drawn as it always was) and on a dark one.
    void everyPictureStandsOut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        const QStringList names = QDir(Artwork).entryList({QStringLiteral("*.svg")});
        QVERIFY(names.contains(QStringLiteral("up.svg")));
        for (const QString &name : names) {
            if (name == QStringLiteral("tessaloom.svg"))
                continue; // the program's own icon, shown by the desktop
            QTest::addRow("%s, light", qPrintable(name)) << name << false;
            QTest::addRow("%s, dark", qPrintable(name)) << name << true;
        }
    }

    void everyPictureStandsOut()
    {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        const QPalette palette = dark ? darkPalette() : lightPalette();
        QCOMPARE(widgets::isDarkPalette(palette), dark);
        const QByteArray svg = artwork(name);
        QVERIFY(!svg.isEmpty());
        if (!dark)
            QCOMPARE(widgets::themedSvg(svg, palette), svg);
        const QIcon icon = widgets::themedIcon(QDir(Artwork).filePath(name), palette);
        const double share = rimContrastShare(icon, palette.color(QPalette::Window));
        QVERIFY2(share >= ClearOutline, qPrintable(QString::number(share)));
    }

    // A button's picture is drawn again when its palette changes, and comes
    // back as drawn on a light one.
    void followsThePalette()
    {
        const QString up = QDir(Artwork).filePath(QStringLiteral("up.svg"));
        const QColor drawn(0x41, 0x60, 0x7f); // the arrow's own colour
        const QColor darkWindow = darkPalette().color(QPalette::Window);
        // As drawn, the arrow all but vanishes on a dark window.
        QVERIFY(rimContrastShare(QIcon(up), darkWindow) < 0.2);

        QToolButton button;
        button.setPalette(lightPalette());
        widgets::ThemedIcons icons(&button);
        icons.setIcon(&button, up);
        QCOMPARE(centre(button.icon(), 64), drawn);

        button.setPalette(darkPalette());
        QVERIFY(rimContrastShare(button.icon(), darkWindow) >= ClearOutline);
        const QColor light = centre(button.icon(), 64);
        QVERIFY(widgets::contrastRatio(light, darkWindow) >= ClearContrast);
        QVERIFY(qAbs(light.hue() - drawn.hue()) <= 2); // still the arrow's blue, lighter

        button.setPalette(lightPalette());
        QCOMPARE(centre(button.icon(), 64), drawn);

        // A picture set later replaces the one before and follows too.
        icons.setIcon(&button, QDir(Artwork).filePath(QStringLiteral("stop.svg")));
        button.setPalette(darkPalette());
        QVERIFY(rimContrastShare(button.icon(), darkWindow) >= ClearOutline);
        QVERIFY(centre(button.icon(), 64) != light);
    }

    void aMissingFileGivesNoPicture()
    {
        QVERIFY(widgets::themedIcon(QStringLiteral("/nonexistent/picture.svg"), lightPalette())
                    .isNull());
    }
};

QTEST_MAIN(TestThemedIcon)
#include "tst_themedicon.moc"
