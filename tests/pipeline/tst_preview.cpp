#include "heiffiles.h"
#include "pipeline/conversion.h"
#include "pipeline/preview.h"
#include "testfiles.h"
#include "waitedruns.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <algorithm>
#include <cmath>

using namespace pipeline;

namespace {

// The largest difference of two pictures of one size in any of R, G and B.
int largestDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                qAbs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// Cells of 7 pixels, each of a colour of its own: a block of the effect
// placed a pixel off takes in other colours.
QImage cells(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const quint32 cell = quint32(x / 7) * 7919u + quint32(y / 7) * 104729u;
            const quint32 mixed = cell * 2654435761u;
            picture.setPixel(x, y,
                             qRgb(int(mixed >> 24), int(mixed >> 16) & 255, int(mixed >> 8) & 255));
        }
    }
    return picture;
}

} // namespace

// The preview is made on a copy reduced to the pane; it must look like the
// stored result brought down to the same size.
class TestPreview : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_toolFolder;
    QString m_tempFolder;
    QString m_photo;

    // The photo, or a picture that Qt's reader cannot show as viewers do,
    // made once: stored 1200 x 600 and turned a quarter by its own tag, or
    // 160 x 120 and turned half round.
    QString picture(const QString &name)
    {
        if (name == QStringLiteral("photo"))
            return m_photo;
        QString file = m_dir.filePath(name);
        if (QFile::exists(file))
            return file;
        if (name == QStringLiteral("turned.webp"))
            return writeFile(file, webpWithExifOrientation(photoLike(1200, 600), 6)) ? file
                                                                                     : QString();
        const bool small = name.startsWith(QStringLiteral("small"));
        const QString failure =
            writeHeif(file, small ? photoLike(160, 120) : photoLike(1200, 600), small ? 3 : 6);
        return failure.isEmpty() ? file : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_toolFolder = m_dir.filePath(QStringLiteral("tool"));
        m_tempFolder = m_dir.filePath(QStringLiteral("private"));
        QVERIFY(QDir().mkpath(m_toolFolder));
        QVERIFY(QDir().mkpath(m_tempFolder));
        QVERIFY(QFile::link(QStringLiteral(GMIC_EXECUTABLE), toolProgram(m_toolFolder)));
        QVERIFY(QFile::link(QStringLiteral(WORKER_EXECUTABLE),
                            m_toolFolder + QStringLiteral("/gmic-worker")));
        // 12 megapixels, as a camera gives them.
        m_photo = m_dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(photoLike(4000, 3000).save(m_photo, "jpeg", 92));
    }

    void smallPicturesAreNotCopied()
    {
        const QString small = m_dir.filePath(QStringLiteral("small.png"));
        QVERIFY(photoLike(60, 40).save(small));
        const ReducedCopy copy = makeReducedCopy(small, {600, 450}, m_dir.path());
        QVERIFY(copy.file.isEmpty());
        QCOMPARE(copy.factor, 1.0);
    }

    void reducedCopiesKeepTheirColours_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("depth"); // bits a pixel as stored
        QTest::newRow("PNG, 1 bit") << QImage::Format_Mono << QByteArray("png") << 1;
        QTest::newRow("PNG, 2 bits") << QImage::Format_Indexed8 << QByteArray("png") << 2;
        QTest::newRow("PNG, 4 bits") << QImage::Format_Indexed8 << QByteArray("png") << 4;
        QTest::newRow("PNG, 8 bits") << QImage::Format_Indexed8 << QByteArray("png") << 8;
        QTest::newRow("BMP, 1 bit") << QImage::Format_Mono << QByteArray("bmp") << 1;
        QTest::newRow("TIFF, palette") << QImage::Format_Indexed8 << QByteArray("tiff") << 4;
        QTest::newRow("JPEG") << QImage::Format_RGB32 << QByteArray("jpeg") << 24;
    }

    // A palette picture of one colour, reduced: the copy is that colour,
    // not the noise a scaled read of a low-depth picture gives.
    void reducedCopiesKeepTheirColours()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QByteArray, type);
        QFETCH(int, depth);
        const QRgb red = qRgb(220, 20, 30);
        QImage picture(800, 600, format);
        if (format == QImage::Format_RGB32) {
            picture.fill(red);
        } else {
            // The writers keep as few bits as the palette needs.
            QList<QRgb> colours{red, qRgb(0, 0, 0)};
            while (depth > 1 && colours.size() < (1 << depth) / 2 + 1)
                colours << qRgb(0, 0, int(colours.size()));
            picture.setColorTable(colours);
            picture.fill(0);
        }
        const QString file = m_dir.filePath(QStringLiteral("palette.") + type);
        QVERIFY(picture.save(file, type.constData()));
        const ReducedCopy copy = makeReducedCopy(file, {200, 150}, m_tempFolder);
        QVERIFY2(copy.error.isEmpty(), qPrintable(copy.error));
        const QImage reduced(copy.file);
        QFile::remove(copy.file);
        QCOMPARE(reduced.size(), QSize(200, 150));
        QCOMPARE(copy.factor, 4.0);
        for (int y = 0; y < reduced.height(); y += 7) {
            for (int x = 0; x < reduced.width(); x += 7) {
                const QRgb shown = reduced.pixel(x, y);
                QVERIFY2(qAbs(qRed(shown) - qRed(red)) <= 6 &&
                             qAbs(qGreen(shown) - qGreen(red)) <= 6 &&
                             qAbs(qBlue(shown) - qBlue(red)) <= 6,
                         qPrintable(QStringLiteral("%1,%2: #%3").arg(x).arg(y).arg(shown, 0, 16)));
            }
        }
    }

    void transparencyIsKept_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<QSize>("size");
        for (const Effect effect : {Effect::Simple, Effect::Quadtree}) {
            const char *name = effect == Effect::Simple ? "Simple" : "Quadtree";
            QTest::addRow("%s reduced", name) << effect << QSize(800, 600);
            QTest::addRow("%s as it is", name) << effect << QSize(80, 60);
        }
    }

    // Left half transparent: so is the preview's.
    void transparencyIsKept()
    {
        QFETCH(Effect, effect);
        QFETCH(QSize, size);
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(qRgb(30, 160, 90));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width() / 2; ++x)
                picture.setPixel(x, y, qRgba(0, 0, 0, 0));
        const QString file = m_dir.filePath(QStringLiteral("half.png"));
        QVERIFY(picture.save(file));
        Preview preview;
        QSignalSpy ready(&preview, &Preview::ready);
        QSignalSpy failed(&preview, &Preview::failed);
        preview.request({file, effect, 10, {200, 150}, m_toolFolder, m_tempFolder});
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() || !failed.isEmpty(), 120000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        const QImage shown = ready.first().first().value<QImage>();
        QVERIFY(shown.hasAlphaChannel());
        QCOMPARE(qAlpha(shown.pixel(2, 2)), 0);
        QCOMPARE(qAlpha(shown.pixel(2, shown.height() - 3)), 0);
        QCOMPARE(shown.pixel(shown.width() - 3, 2), qRgb(30, 160, 90));
    }

    void showsTheColoursThroughTheProfile_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("reduced") << QSize(800, 600);
        QTest::newRow("as it is") << QSize(160, 120);
    }

    // Saturated patches whose numbers mean other colours in Display P3: the
    // preview shows them as a viewer shows the picture (and the stored
    // result), in sRGB.
    void showsTheColoursThroughTheProfile()
    {
        QFETCH(QSize, size);
        QImage patches(8, 6, QImage::Format_RGB32);
        for (int i = 0; i < 48; ++i)
            patches.setPixel(i % 8, i / 8, QColor::fromHsv(i * 7, 255 - i % 3 * 60, 255).rgb());
        patches = patches.scaled(size);
        patches.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QString file = m_dir.filePath(QStringLiteral("P3.png"));
        QVERIFY(patches.save(file));
        const QImage viewed = patches.convertedToColorSpace(QColorSpace(QColorSpace::SRgb))
                                  .convertToFormat(QImage::Format_RGB32);

        Preview preview;
        QSignalSpy ready(&preview, &Preview::ready);
        QSignalSpy failed(&preview, &Preview::failed);
        preview.request({file, Effect::Simple, 50, {200, 150}, m_toolFolder, m_tempFolder});
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() || !failed.isEmpty(), 120000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        for (const int index : {0, 1}) { // the effect's picture, and what it ran on
            const QImage shown = ready.first().at(index == 0 ? 0 : 2).value<QImage>();
            for (int i = 0; i < 48; ++i) {
                const QPoint centre((i % 8 * 2 + 1) * shown.width() / 16,
                                    (i / 8 * 2 + 1) * shown.height() / 12);
                const QPoint there((i % 8 * 2 + 1) * size.width() / 16,
                                   (i / 8 * 2 + 1) * size.height() / 12);
                QVERIFY2(largestDifference(shown.copy(QRect(centre, QSize(1, 1))),
                                           viewed.copy(QRect(there, QSize(1, 1)))) <= 2,
                         qPrintable(QStringLiteral("patch %1: %2 shown, %3 viewed")
                                        .arg(i)
                                        .arg(shown.pixelColor(centre).name(),
                                             viewed.pixelColor(there).name())));
            }
        }
    }

    void looksLikeTheStoredResult_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QSize>("shownSize");
        for (const int scale : {1, 5, 50, 100}) {
            QTest::addRow("Simple %d", scale)
                << "photo" << Effect::Simple << scale << QSize(600, 450);
            QTest::addRow("Quadtree %d", scale)
                << "photo" << Effect::Quadtree << scale << QSize(600, 450);
        }
        // Upright, as the stored result is, though Qt's reader shows these
        // as stored or not at all.
        QTest::newRow("HEIC turned, Simple 5")
            << "turned.heic" << Effect::Simple << 5 << QSize(225, 450);
        QTest::newRow("WebP turned by EXIF, Quadtree 5")
            << "turned.webp" << Effect::Quadtree << 5 << QSize(225, 450);
        QTest::newRow("AVIF turned, as it is, Simple 10")
            << "small.avif" << Effect::Simple << 10 << QSize(160, 120);
    }

    void looksLikeTheStoredResult()
    {
        QFETCH(QString, picture);
        QFETCH(Effect, effect);
        QFETCH(int, scale);
        QFETCH(QSize, shownSize);
        const QString file = this->picture(picture);
        QVERIFY(!file.isEmpty());
        Preview preview;
        QSignalSpy ready(&preview, &Preview::ready);
        QSignalSpy failed(&preview, &Preview::failed);
        preview.request({file, effect, scale, {600, 450}, m_toolFolder, m_tempFolder});
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() || !failed.isEmpty(), 120000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        const QImage shown = ready.first().first().value<QImage>();
        QCOMPARE(shown.size(), shownSize);

        const QString stored = m_dir.filePath(QStringLiteral("stored.png"));
        QFile::remove(stored);
        CommandLog log;
        QVERIFY2(convertImage({file, stored, effect, scale, m_toolFolder, m_tempFolder, {}}, log),
                 qPrintable(log.text()));
        const QImage full(stored);
        const QImage reduced =
            full.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double measured = psnr(shown, reduced);
        qInfo("PSNR %.1f dB", measured);
        QVERIFY2(measured >= 35, qPrintable(QString::number(measured)));
    }

    void requestsMeanwhileReplaceEachOther()
    {
        Preview preview;
        QSignalSpy ready(&preview, &Preview::ready);
        QSignalSpy failed(&preview, &Preview::failed);
        // Three quick steps of the slider while the copy is made: only the
        // last is computed.
        for (const int scale : {1, 2, 30})
            preview.request(
                {m_photo, Effect::Simple, scale, {400, 300}, m_toolFolder, m_tempFolder});
        QTRY_VERIFY_WITH_TIMEOUT(!preview.isRunning(), 120000);
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready.first().at(1).value<PreviewRequest>().scale, 30);
        QVERIFY(failed.isEmpty());
        // On a copy reduced ten times, the blocks of scale 30 need 300.
        QVERIFY(preview.log().text().contains(QStringLiteral(" pixelize 300 -o ")));
        // Only the reduced copy stays, for the next request on this picture.
        QCOMPARE(QDir(m_tempFolder).entryList(QDir::Files),
                 QStringList{QStringLiteral("preview-source.ppm")});

        // While one step is computed, the next ones replace each other: 4
        // is never computed, and the latest is what is shown last.
        ready.clear();
        for (const int scale : {3, 4, 5})
            preview.request(
                {m_photo, Effect::Simple, scale, {400, 300}, m_toolFolder, m_tempFolder});
        QTRY_VERIFY_WITH_TIMEOUT(!preview.isRunning(), 120000);
        QVERIFY(!ready.isEmpty());
        QCOMPARE(ready.last().at(1).value<PreviewRequest>().scale, 5);
        for (const auto &shown : ready)
            QVERIFY(shown.at(1).value<PreviewRequest>().scale != 4);
    }

    // A step of the same picture that does not end does not hold up the
    // newest: once that waits, the step is given up and the newest shown.
    void aStepThatGoesOnIsGivenUpForTheNewest()
    {
        // The real tool, without a worker beside it; a Quadtree run waits
        // for as long as the hold file lies there, so it ends only when
        // stopped.
        const QString hold = m_dir.filePath(QStringLiteral("hold"));
        QVERIFY(writeFile(hold, ""));
        const QString toolFolder = m_dir.filePath(QStringLiteral("heldtool"));
        QVERIFY(QDir().mkpath(toolFolder));
        const QString tool = toolProgram(toolFolder);
        QVERIFY(writeFile(tool, "#!/bin/sh\ncase \"$*\" in *fx_quadtree*)\n"
                                "  while [ -e '" +
                                    QFile::encodeName(hold) +
                                    "' ]; do sleep 0.02; done ;;\nesac\n"
                                    "exec '" GMIC_EXECUTABLE "' \"$@\"\n"));
        QVERIFY(
            QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString picture = m_dir.filePath(QStringLiteral("held.png"));
        QVERIFY(photoLike(800, 600).save(picture));

        Preview preview;
        QSignalSpy ready(&preview, &Preview::ready);
        QSignalSpy failed(&preview, &Preview::failed);
        preview.request({picture, Effect::Quadtree, 100, {400, 300}, toolFolder, m_tempFolder});
        QTRY_VERIFY_WITH_TIMEOUT(preview.log().text().contains(QStringLiteral("fx_quadtree")),
                                 120000);
        preview.request({picture, Effect::Simple, 6, {400, 300}, toolFolder, m_tempFolder});
        QTRY_VERIFY_WITH_TIMEOUT(!preview.isRunning(), 120000);
        QVERIFY(QFile::remove(hold)); // still held: nothing but the preview ended the step
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready.first().at(1).value<PreviewRequest>().effect, Effect::Simple);
        QVERIFY(failed.isEmpty());
    }

    void regionsOfSimpleAreTheWholeResultsBlocks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QRect>("region");
        QTest::addColumn<bool>("exact"); // the blocks are a whole number of pixels
        const QSize cells(400, 300);
        QTest::newRow("blocks of 20") << "cells" << cells << 5 << QRect(55, 47, 160, 120) << true;
        QTest::newRow("blocks of 20, in the corner")
            << "cells" << cells << 5 << QRect(240, 180, 160, 120) << true;
        QTest::newRow("blocks of 4") << "cells" << cells << 25 << QRect(13, 9, 101, 77) << true;
        QTest::newRow("smaller than the pane")
            << "small" << QSize(120, 90) << 10 << QRect(0, 0, 120, 90) << true;
        QTest::newRow("blocks of 33 1/3")
            << "cells" << cells << 3 << QRect(50, 60, 200, 150) << false;
        QTest::newRow("blocks of 14.4")
            << "odd" << QSize(390, 290) << 7 << QRect(101, 33, 150, 100) << false;
        QTest::newRow("12-megapixel JPEG")
            << "photo" << QSize() << 5 << QRect(1000, 1000, 600, 450) << true;
        // Stored 300 x 400 and turned upright by its own property.
        QTest::newRow("HEIC, blocks of 20")
            << "cells.heic" << cells << 5 << QRect(55, 47, 160, 120) << true;
    }

    // A 1:1 view of a part of the picture under Simple shows the same blocks
    // as the whole picture's stored result there; its original is the
    // picture's part itself.
    void regionsOfSimpleAreTheWholeResultsBlocks()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(int, scale);
        QFETCH(QRect, region);
        QFETCH(bool, exact);
        QString file = m_photo;
        if (name.endsWith(QStringLiteral(".heic"))) {
            file = m_dir.filePath(name);
            QVERIFY(writeHeif(file, cells(size).transformed(QTransform().rotate(90)), 8).isEmpty());
        } else if (size.isValid()) {
            file = m_dir.filePath(name + QStringLiteral(".png"));
            QVERIFY(cells(size).save(file));
        }
        const QString stored = m_dir.filePath(QStringLiteral("stored.png"));
        QFile::remove(stored);
        CommandLog log;
        QVERIFY2(convertImage({file, stored, Effect::Simple, scale, m_toolFolder, m_tempFolder, {}},
                              log),
                 qPrintable(log.text()));

        Preview preview;
        QSignalSpy ready(&preview, &Preview::ready);
        QSignalSpy failed(&preview, &Preview::failed);
        preview.request(
            {file, Effect::Simple, scale, region.size(), m_toolFolder, m_tempFolder, region});
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() || !failed.isEmpty(), 120000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        const QImage shown = ready.first().at(0).value<QImage>();
        const QImage original = ready.first().at(2).value<QImage>();
        QCOMPARE(ready.first().at(1).value<PreviewRequest>().region, region);
        QCOMPARE(shown.size(), region.size());
        QCOMPARE(original.size(), region.size());
        // As libheif shows it, for HEIC.
        const QImage picture =
            file.endsWith(QStringLiteral(".heic")) ? readHeif(file) : QImage(file);
        QCOMPARE(largestDifference(original, picture.copy(region)), 0);

        const QImage expected = QImage(stored).copy(region);
        const int largest = largestDifference(shown, expected);
        const double measured = psnr(shown, expected);
        qInfo("largest difference %d, PSNR %.1f dB", largest, measured);
        if (exact)
            QVERIFY2(largest <= 1, qPrintable(QString::number(largest)));
        else
            QVERIFY2(measured >= 30, qPrintable(QString::number(measured)));
    }

    // Quadtree divides what it is given: a 1:1 view shows the effect on
    // that part alone.
    void aRegionOfQuadtreeIsTheEffectOnThatPart()
    {
        const QString file = m_dir.filePath(QStringLiteral("quadtree.png"));
        const QImage picture = cells({400, 300});
        QVERIFY(picture.save(file));
        const QRect region(130, 70, 120, 90);
        const QString part = m_dir.filePath(QStringLiteral("part.png"));
        QVERIFY(picture.copy(region).save(part));
        const QString stored = m_dir.filePath(QStringLiteral("part-stored.png"));
        QFile::remove(stored);
        CommandLog log;
        QVERIFY2(
            convertImage({part, stored, Effect::Quadtree, 5, m_toolFolder, m_tempFolder, {}}, log),
            qPrintable(log.text()));

        Preview preview;
        QSignalSpy ready(&preview, &Preview::ready);
        preview.request(
            {file, Effect::Quadtree, 5, region.size(), m_toolFolder, m_tempFolder, region});
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() || !preview.isRunning(), 120000);
        QCOMPARE(ready.size(), 1);
        QCOMPARE(largestDifference(ready.first().at(0).value<QImage>(), QImage(stored)), 0);
    }

    // A pane that grows gets a copy made for its new size; one that does not
    // change what the picture fits into keeps the copy.
    void aNewPaneSizeMakesANewCopy()
    {
        Preview preview;
        QSignalSpy ready(&preview, &Preview::ready);
        const auto shownSize = [&](QSize area) {
            ready.clear();
            preview.request({m_photo, Effect::Simple, 5, area, m_toolFolder, m_tempFolder});
            if (!ready.wait(120000) && ready.isEmpty())
                return QSize();
            return ready.first().first().value<QImage>().size();
        };
        QCOMPARE(shownSize({200, 150}), QSize(200, 150));
        QCOMPARE(shownSize({800, 600}), QSize(800, 600));
        QCOMPARE(shownSize({800, 700}), QSize(800, 600));
        QCOMPARE(shownSize({100, 100}), QSize(100, 75));
    }
};

QTEST_GUILESS_MAIN(TestPreview)
#include "tst_preview.moc"
