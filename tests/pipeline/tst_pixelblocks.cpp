#include "pipeline/conversion.h"
#include "pipeline/preview.h"
#include "testfiles.h"
#include "waitedruns.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace pipeline;

namespace {

// G'MIC takes its time on a busy machine.
constexpr int ToolWait = 120000;

// Every pixel a colour of its own, over red growing to the right and green
// downwards: a block placed a pixel off, or of another size, is of other
// pixels, and the averages of neighbouring blocks differ.
QImage randomPixels(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage picture(size, format);
    QRandomGenerator random(size.width() * 7919 + size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 200 / size.width() + random.bounded(56),
                           y * 200 / size.height() + random.bounded(56), random.bounded(256));
    }
    return picture;
}

// Where along a row (or a column) of the picture the colour changes (its
// opacity aside), and the longest stretch of one colour.
struct Changes
{
    QList<int> at; // the first pixel of each new colour
    int longest = 0;
};

Changes changesAlong(const QImage &picture, int line, bool down)
{
    Changes changes;
    const int length = down ? picture.height() : picture.width();
    const auto pixel = [&](int i) {
        return (down ? picture.pixel(line, i) : picture.pixel(i, line)) & 0xFFFFFF;
    };
    int start = 0;
    for (int i = 1; i <= length; ++i) {
        if (i < length && pixel(i) == pixel(start))
            continue;
        changes.longest = std::max(changes.longest, i - start);
        if (i < length)
            changes.at << i;
        start = i;
    }
    return changes;
}

} // namespace

// Blocks of a size in pixels, through the real tool: in the stored result,
// in the preview of a reduced copy and in a part of the picture at full
// size.
class TestPixelBlocks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_toolFolder;
    QString m_tempFolder;

    QString picture(const QString &name, const QImage &image)
    {
        const QString file = m_dir.filePath(name);
        return image.save(file) ? file : QString();
    }

    // The picture converted whole with blocks of `blockSize` pixels.
    QImage stored(const QString &input, Effect effect, int blockSize)
    {
        const QString output = m_dir.filePath(QStringLiteral("stored.png"));
        QFile::remove(output);
        ConversionJob job{input, output, effect, 5, m_toolFolder, m_tempFolder, {}};
        job.blockSize = blockSize;
        CommandLog log;
        if (!convertImage(job, log)) {
            qWarning("%s", qPrintable(log.text()));
            return {};
        }
        return QImage(output);
    }

    // What the preview shows of the picture, in `area` or, with a region,
    // that part at full size.
    QImage previewed(const QString &input, Effect effect, int blockSize, QSize area,
                     const QRect &region = {})
    {
        Preview preview;
        QSignalSpy ready(&preview, &Preview::ready);
        QSignalSpy failed(&preview, &Preview::failed);
        preview.request({input, effect, 5, area, m_toolFolder, m_tempFolder, region, blockSize});
        if (!QTest::qWaitFor([&] { return !ready.isEmpty() || !failed.isEmpty(); }, ToolWait) ||
            !failed.isEmpty()) {
            qWarning("%s", qPrintable(failed.value(0).value(0).toString()));
            return {};
        }
        return ready.first().first().value<QImage>();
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
    }

    void simpleGivesBlocksOfThatSize_data()
    {
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<QSize>("size");
        for (const int blockSize : {4, 16, 50}) {
            for (const QSize size : {QSize(96, 64), QSize(150, 100), QSize(123, 77)})
                QTest::addRow("%d px on %dx%d", blockSize, size.width(), size.height())
                    << blockSize << size;
        }
    }

    // From the top-left corner, each block of the grid is one colour, the
    // average of the picture's own pixels there (those cut by the edges
    // too), and unlike its neighbours.
    void simpleGivesBlocksOfThatSize()
    {
        QFETCH(int, blockSize);
        QFETCH(QSize, size);
        const QImage source = randomPixels(size);
        const QString input = picture(QStringLiteral("random.png"), source);
        const QImage result = stored(input, Effect::Simple, blockSize);
        QCOMPARE(result.size(), size);

        const int across = (size.width() + blockSize - 1) / blockSize;
        const int down = (size.height() + blockSize - 1) / blockSize;
        QList<QRgb> colours;
        for (int row = 0; row < down; ++row) {
            for (int column = 0; column < across; ++column) {
                const QRect block =
                    QRect(column * blockSize, row * blockSize, blockSize, blockSize) &
                    source.rect();
                const QRgb colour = result.pixel(block.topLeft());
                double sums[3] = {};
                for (int y = block.top(); y <= block.bottom(); ++y) {
                    for (int x = block.left(); x <= block.right(); ++x) {
                        QVERIFY2(result.pixel(x, y) == colour,
                                 qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                        const QRgb pixel = source.pixel(x, y);
                        sums[0] += qRed(pixel);
                        sums[1] += qGreen(pixel);
                        sums[2] += qBlue(pixel);
                    }
                }
                const double count = double(block.width()) * block.height();
                const int channels[3] = {qRed(colour), qGreen(colour), qBlue(colour)};
                for (int c = 0; c < 3; ++c)
                    QVERIFY2(std::abs(channels[c] - sums[c] / count) <= 1.0,
                             qPrintable(QStringLiteral("block %1,%2: %3 for %4")
                                            .arg(column)
                                            .arg(row)
                                            .arg(channels[c])
                                            .arg(sums[c] / count)));
                colours << colour;
            }
        }
        for (int i = 0; i < colours.size(); ++i) {
            if (i % across + 1 < across)
                QVERIFY(colours[i] != colours[i + 1]);
            if (i + across < colours.size())
                QVERIFY(colours[i] != colours[i + across]);
        }
    }

    void previewLooksLikeTheStoredResult_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("pane");
        // Blocks of a pixel of the pane, of a few, and of a fraction.
        const QSize photo(1200, 900);
        QTest::newRow("Simple 4, reduced 4 times")
            << Effect::Simple << 4 << photo << QSize(300, 225);
        QTest::newRow("Simple 16, reduced 4 times")
            << Effect::Simple << 16 << photo << QSize(300, 225);
        QTest::newRow("Simple 50, reduced 3 times")
            << Effect::Simple << 50 << photo << QSize(400, 300);
        QTest::newRow("Simple 16, cut by the edges")
            << Effect::Simple << 16 << QSize(1001, 707) << QSize(300, 300);
        QTest::newRow("Quadtree 16") << Effect::Quadtree << 16 << photo << QSize(400, 300);
    }

    void previewLooksLikeTheStoredResult()
    {
        QFETCH(Effect, effect);
        QFETCH(int, blockSize);
        QFETCH(QSize, size);
        QFETCH(QSize, pane);
        const QString input =
            picture(QStringLiteral("photo.png"), photoLike(size.width(), size.height()));
        const QImage shown = previewed(input, effect, blockSize, pane);
        QCOMPARE(shown.size(), size.scaled(pane, Qt::KeepAspectRatio));
        const QImage full = stored(input, effect, blockSize);
        QVERIFY(!full.isNull());
        const QImage reduced =
            full.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double measured = psnr(shown, reduced);
        qInfo("PSNR %.1f dB", measured);
        QVERIFY2(measured >= 35, qPrintable(QString::number(measured)));
    }

    void aPartAtFullSizeHasTheWholePicturesBlocks_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<QRect>("region");
        QTest::newRow("Simple, inside") << Effect::Simple << 16 << QRect(37, 21, 120, 90);
        QTest::newRow("Simple, in the corner the edges cut")
            << Effect::Simple << 16 << QRect(283, 211, 120, 90);
        QTest::newRow("Quadtree") << Effect::Quadtree << 12 << QRect(50, 40, 200, 150);
    }

    // A 1:1 view under Simple shows the stored result's own pixels there;
    // under Quadtree, the effect on that part, its cells on the whole
    // picture's blocks.
    void aPartAtFullSizeHasTheWholePicturesBlocks()
    {
        QFETCH(Effect, effect);
        QFETCH(int, blockSize);
        QFETCH(QRect, region);
        const QSize size(403, 301);
        const QString input = picture(QStringLiteral("part.png"), randomPixels(size));
        const QImage shown = previewed(input, effect, blockSize, region.size(), region);
        QCOMPARE(shown.size(), region.size());
        if (effect == Effect::Simple) {
            const QImage expected = stored(input, effect, blockSize).copy(region);
            QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                     expected.convertToFormat(QImage::Format_RGB32));
            return;
        }
        for (int line = 0; line < shown.height(); ++line) {
            for (const int at : changesAlong(shown, line, false).at)
                QCOMPARE((region.x() + at) % blockSize, 0);
        }
        for (int line = 0; line < shown.width(); ++line) {
            for (const int at : changesAlong(shown, line, true).at)
                QCOMPARE((region.y() + at) % blockSize, 0);
        }
    }

    void quadtreeCellsAreWholeBlocks_data()
    {
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("8 px") << 8 << false;
        QTest::newRow("20 px") << 20 << false;
        QTest::newRow("8 px, with transparency") << 8 << true;
    }

    // On pixels that all differ, the effect's smallest cells would be single
    // pixels: with a block size every cell is whole blocks of the grid, and
    // where there is less to tell apart larger ones. Transparency stays the
    // picture's own.
    void quadtreeCellsAreWholeBlocks()
    {
        QFETCH(int, blockSize);
        QFETCH(bool, transparent);
        const QSize size(150, 100);
        QImage source = randomPixels(size, QImage::Format_ARGB32);
        // A plain left half: little to tell apart.
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                if (x < size.width() / 2)
                    source.setPixel(x, y, qRgb(40, 90, 160));
                if (transparent && y < size.height() / 2 + 1)
                    source.setPixel(x, y, (source.pixel(x, y) & 0xFFFFFF) | 0x80000000);
            }
        }
        if (!transparent)
            source = source.convertToFormat(QImage::Format_RGB32);
        const QString input = picture(QStringLiteral("cells.png"), source);
        const QImage result = stored(input, Effect::Quadtree, blockSize);
        QCOMPARE(result.size(), size);
        int longest = 0;
        for (int y = 0; y < size.height(); ++y) {
            const Changes changes = changesAlong(result, y, false);
            for (const int at : changes.at)
                QVERIFY2(at % blockSize == 0, qPrintable(QStringLiteral("%1,%2").arg(at).arg(y)));
            longest = std::max(longest, changes.longest);
        }
        for (int x = 0; x < size.width(); ++x) {
            for (const int at : changesAlong(result, x, true).at)
                QVERIFY2(at % blockSize == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(at)));
        }
        QVERIFY2(longest >= 2 * blockSize, qPrintable(QString::number(longest)));
        for (int y = 0; y < size.height(); ++y)
            QCOMPARE(qAlpha(result.pixel(size.width() - 1, y)), qAlpha(source.pixel(0, y)));
    }
};

QTEST_GUILESS_MAIN(TestPixelBlocks)
#include "tst_pixelblocks.moc"
