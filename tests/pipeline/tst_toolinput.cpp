#include "heiffiles.h"
#include "pipeline/conversion.h"
#include "pipeline/toolinput.h"
#include "testfiles.h"
#include "toolfixture.h"
#include "waitedruns.h"

#include "imagelist/imagefiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTest>

using namespace pipeline;

namespace {

bool isNear(const QColor &a, const QColor &b)
{
    const int tolerance = 24; // JPEG's colour rounding, twice
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// BMP files of the layouts the tool misreads, built byte by byte: a
// picture of four quadrants in four colours of a palette, so a misread, a
// flip or a wrong palette shows in any quadrant.
namespace bmp {

constexpr int Width = 64;
constexpr int Height = 48;
const QRgb Colours[] = {qRgb(0, 0, 0), qRgb(230, 30, 30), qRgb(30, 200, 40), qRgb(40, 60, 220),
                        qRgb(240, 220, 20)};

int index(int x, int y)
{
    return 1 + (x >= Width / 2 ? 1 : 0) + (y >= Height / 2 ? 2 : 0);
}

QImage picture()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image.setPixel(x, y, Colours[index(x, y)]);
    return image;
}

struct Writer
{
    QByteArray bytes;
    Writer &u16(int value)
    {
        bytes += char(value & 0xFF);
        bytes += char((value >> 8) & 0xFF);
        return *this;
    }
    Writer &u32(qint64 value) { return u16(int(value & 0xFFFF)).u16(int((value >> 16) & 0xFFFF)); }
};

// A Windows information header of 40 bytes.
QByteArray infoHeader(int height, int bits, int compression, qsizetype dataSize, int colours = 0)
{
    return Writer()
        .u32(40)
        .u32(Width)
        .u32(height)
        .u16(1)
        .u16(bits)
        .u32(compression)
        .u32(dataSize)
        .u32(2835)
        .u32(2835)
        .u32(colours)
        .u32(0)
        .bytes;
}

QByteArray palette(int entries, int entrySize)
{
    QByteArray table;
    for (int i = 0; i < entries; ++i) {
        const QRgb colour = i < 5 ? Colours[i] : qRgb(128, 128, 128);
        table += char(qBlue(colour));
        table += char(qGreen(colour));
        table += char(qRed(colour));
        if (entrySize == 4)
            table += '\0';
    }
    return table;
}

QByteArray file(const QByteArray &header, const QByteArray &table, const QByteArray &pixels)
{
    const qsizetype start = 14 + header.size() + table.size();
    return "BM" + Writer().u32(start + pixels.size()).u32(0).u32(start).bytes + header + table +
           pixels;
}

// Rows from the bottom up, as BMPs store them, or from the top down.
QList<int> rows(bool topDown)
{
    QList<int> order;
    for (int y = 0; y < Height; ++y)
        order << (topDown ? y : Height - 1 - y);
    return order;
}

QByteArray indexedPixels(int bits)
{
    QByteArray pixels;
    for (int y : rows(false)) {
        QByteArray row;
        for (int x = 0; x < Width; x += 8 / bits) {
            int packed = 0;
            for (int i = 0; i < 8 / bits; ++i)
                packed = (packed << bits) | index(x + i, y);
            row += char(packed);
        }
        pixels += row.leftJustified((row.size() + 3) / 4 * 4, '\0');
    }
    return pixels;
}

// Runs of one colour per row, then the end of the picture; `cut` bytes
// short at the end.
QByteArray runs(int bits, bool topDown, int cut)
{
    QByteArray data;
    for (int y : rows(topDown)) {
        for (int x = 0; x < Width;) {
            int run = 1;
            while (x + run < Width && index(x + run, y) == index(x, y))
                ++run;
            data += char(run);
            data += char(bits == 8 ? index(x, y) : index(x, y) * 0x11);
            x += run;
        }
        data += QByteArray("\0\0", 2);
    }
    data += QByteArray("\0\1", 2);
    return data.chopped(cut);
}

QByteArray os2Palette8()
{
    const QByteArray header = Writer().u32(12).u16(Width).u16(Height).u16(1).u16(8).bytes;
    return file(header, palette(256, 3), indexedPixels(8));
}

QByteArray runLength(int bits, bool topDown, int cut)
{
    const QByteArray data = runs(bits, topDown, cut);
    return file(infoHeader(topDown ? -Height : Height, bits, bits == 8 ? 1 : 2, data.size()),
                palette(1 << bits, 4), data);
}

QByteArray shortPalette()
{
    const QByteArray pixels = indexedPixels(8);
    return file(infoHeader(Height, 8, 0, pixels.size(), 16), palette(16, 4), pixels);
}

QByteArray bitFields565()
{
    QByteArray pixels;
    for (int y : rows(false)) {
        Writer row;
        for (int x = 0; x < Width; ++x) {
            const QRgb c = Colours[index(x, y)];
            row.u16((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3);
        }
        pixels += row.bytes;
    }
    const QByteArray masks = Writer().u32(0xF800).u32(0x07E0).u32(0x001F).bytes;
    return file(infoHeader(Height, 16, 3, pixels.size()) + masks, {}, pixels);
}

QByteArray embedded(const char *format)
{
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    picture().save(&stream, format, 95);
    const int compression = qstrcmp(format, "jpeg") == 0 ? 4 : 5;
    return file(infoHeader(Height, 0, compression, stream.data().size()), {}, stream.data());
}

// Uncompressed pixels cut short: the top rows are missing.
QByteArray cutPixels()
{
    const QByteArray pixels = indexedPixels(8);
    return file(infoHeader(Height, 8, 0, pixels.size()), palette(256, 4), pixels)
        .chopped(Width * 10);
}

} // namespace bmp

// Red on the left, blue on the right: which way it is shown turned is plain.
QImage halves()
{
    QImage stored(60, 24, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    return stored;
}

// Makes the picture of the conversion table that the file name names.
bool makePicture(const QString &file)
{
    QDir().mkpath(QFileInfo(file).path());
    const QString name = QFileInfo(file).fileName();
    if (name == QStringLiteral("anim.gif") || name == QStringLiteral("anim.webp"))
        return magick({"-size", "60x40", "-delay", "10", "xc:red", "xc:blue", "-loop", "0", file});
    if (name == QStringLiteral("pages.tif"))
        return magick({"-size", "60x40", "xc:red", "xc:blue", "-depth", "8", file});
    if (name == QStringLiteral("cut.gif")) {
        // The tool aborts on a GIF cut short; viewers show what it holds.
        const QString whole = file + QStringLiteral(".whole.gif");
        return magick({"-size", "60x40", "gradient:red-blue", whole}) &&
               writeFile(file, readFile(whole).chopped(300));
    }
    if (name == QStringLiteral("cmyk.jpg"))
        return magick({"-size", "60x40", "xc:#E08030", "-colorspace", "CMYK", file});
    if (name == QStringLiteral("deep.png"))
        return magick({"-size", "60x40", "gradient:red-blue", "-depth", "16", "png48:" + file});
    if (name == QStringLiteral("turned.jpg")) {
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        return halves().save(&jpeg, "jpeg", 95) &&
               writeFile(file, withExifOrientation(jpeg.data(), 6));
    }
    if (name == QStringLiteral("turned.webp"))
        return writeFile(file, webpWithExifOrientation(halves(), 6));
    // Turned a quarter clockwise by their properties, and anticlockwise.
    if (name == QStringLiteral("turned.heic") || name == QStringLiteral("turned8.avif"))
        return writeHeif(file, halves(), name.contains(u'8') ? 8 : 6).isEmpty();
    if (name == QStringLiteral("large.jpg"))
        return photoLike(7200, 4800).save(file, "jpeg", 80);
    if (name == QStringLiteral("large16.png")) {
        QImageWriter writer(file, "png");
        writer.setQuality(80); // light compression: quick to write
        return writer.write(photoLike(5000, 4000).convertToFormat(QImage::Format_RGBX64));
    }
    return false;
}

} // namespace

// Pictures the tool reads as they are, and those it would misread, from
// the list's inspection through the real tool to the stored file.
class TestToolInput : public QObject, private ToolFixture
{
    Q_OBJECT

    // Whether a stored result is what the effect (Simple, 5) makes of the
    // picture the list shows, run straight on a lossless copy of it: exact
    // but for a JPEG's own loss.
    bool isShownThroughTheTool(const QImage &result, const QImage &shown, const QString &extension)
    {
        const QString copy = path(QStringLiteral("shown.png"));
        const QString reference = path(QStringLiteral("shown result.png"));
        QFile::remove(reference);
        if (!shown.save(copy))
            return false;
        QProcess direct;
        direct.setStandardOutputFile(QProcess::nullDevice());
        direct.setStandardErrorFile(QProcess::nullDevice());
        direct.start(QStringLiteral(GMIC_EXECUTABLE), {copy, "pixelize", "5", "-o", reference});
        if (!direct.waitForFinished(-1) || direct.exitCode() != 0)
            return false;
        const double apart = distance(result, QImage(reference));
        const double tolerance = extension == QStringLiteral(".jpg") ? 10.0 : 0.0;
        if (apart > tolerance)
            qWarning("%g apart from the picture shown", apart);
        return apart <= tolerance;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpTool()); }

    // Pictures the tool would misread or Qt's default guard would refuse,
    // from the list's inspection through the real tool to the stored file.
    void picturesThroughTheTool_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QSize>("size"); // as viewers show it

        for (const char *extension : {".png", ".jpg", ".bmp"}) {
            const QString ext = QString::fromLatin1(extension);
            QTest::addRow("animated GIF %s", extension)
                << "anim.gif" << Effect::Simple << ext << QSize(60, 40);
            QTest::addRow("GIF cut short %s", extension)
                << "cut.gif" << Effect::Simple << ext << QSize(60, 40);
            QTest::addRow("2-page TIFF %s", extension)
                << "pages.tif" << Effect::Simple << ext << QSize(60, 40);
            QTest::addRow("CMYK JPEG %s", extension)
                << "cmyk.jpg" << Effect::Simple << ext << QSize(60, 40);
            QTest::addRow("EXIF orientation 6 %s", extension)
                << "turned.jpg" << Effect::Simple << ext << QSize(24, 60);
            QTest::addRow("16-bit PNG Quadtree %s", extension)
                << "deep.png" << Effect::Quadtree << ext << QSize(60, 40);
        }
        // Past Qt's default guard of 128 MB decoded, both ways: the input
        // and the result that is re-encoded.
        QTest::newRow("34 MP JPEG .jpg")
            << "large.jpg" << Effect::Simple << ".jpg" << QSize(7200, 4800);
        QTest::newRow("20 MP 16-bit PNG .png")
            << "large16.png" << Effect::Simple << ".png" << QSize(5000, 4000);
        // What the tool misreads (WebP) or cannot read (HEIC, AVIF).
        QTest::newRow("HEIC turned by its properties .png")
            << "turned.heic" << Effect::Simple << ".png" << QSize(24, 60);
        QTest::newRow("AVIF turned by its properties .jpg")
            << "turned8.avif" << Effect::Simple << ".jpg" << QSize(24, 60);
        QTest::newRow("WebP EXIF orientation 6 .png")
            << "turned.webp" << Effect::Simple << ".png" << QSize(24, 60);
        QTest::newRow("animated WebP .bmp")
            << "anim.webp" << Effect::Simple << ".bmp" << QSize(60, 40);
    }

    void picturesThroughTheTool()
    {
        QFETCH(QString, picture);
        QFETCH(Effect, effect);
        QFETCH(QString, extension);
        QFETCH(QSize, size);
        const QString input = path(QStringLiteral("pictures/") + picture);
        if (!QFile::exists(input))
            QVERIFY2(makePicture(input), qPrintable(input));

        const auto listed = imagelist::decodeImageSize(input);
        if (const QString *error = std::get_if<QString>(&listed))
            QFAIL(qPrintable(*error));
        QCOMPARE(std::get<QSize>(listed), size);

        const QString folder = path(QStringLiteral("through/") + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(folder));
        const QString output = folder + QStringLiteral("/result") + extension;
        CommandLog log;
        QVERIFY2(convertImage(job(input, output, effect, 5), log), qPrintable(log.text()));
        // One file under the usual name, nothing left in the private folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"result" + extension});
        QCOMPARE(privateFolderEntries(), QStringList());
        QVERIFY(!log.text().contains(QStringLiteral("000000")));

        const QImage result(output);
        QCOMPARE(result.size(), size);
        QVERIFY(!result.hasAlphaChannel() || isOpaque(result));
        const QPoint middle(size.width() / 2, size.height() / 2);
        if (picture.startsWith(QStringLiteral("anim")) ||
            picture.startsWith(QStringLiteral("pages"))) {
            QVERIFY(isNear(result.pixelColor(middle), Qt::red)); // the first frame
        } else if (picture == QStringLiteral("cmyk.jpg")) {
            const QColor expected = QImage(input).pixelColor(middle);
            QVERIFY2(isNear(result.pixelColor(middle), expected),
                     qPrintable(result.pixelColor(middle).name() + u' ' + expected.name()));
        } else if (picture.startsWith(QStringLiteral("turned"))) {
            // Stored with red on the left, blue on the right; upright it
            // has red on top, or at the bottom when turned the other way.
            const bool redOnTop = !picture.contains(u'8');
            const int top = 5;
            const int bottom = size.height() - 5;
            QVERIFY(isNear(result.pixelColor(size.width() / 2, redOnTop ? top : bottom), Qt::red));
            QVERIFY(isNear(result.pixelColor(size.width() / 2, redOnTop ? bottom : top), Qt::blue));
            if (!picture.endsWith(QStringLiteral(".jpg")))
                QVERIFY(isShownThroughTheTool(result, viewed(input), extension));
        } else if (picture == QStringLiteral("cut.gif")) {
            QVERIFY(isShownThroughTheTool(result, std::get<QImage>(imagelist::readImage(input)),
                                          extension));
        } else if (picture == QStringLiteral("deep.png")) {
            QVERIFY(isOpaque(result));
        }
    }

    // BMPs that viewers and the list show but the tool misreads or aborts
    // on: listed, and converted from the list's own reading into every
    // format.
    void bmpLayoutsThroughTheTool_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");   // else the file holds the lower half at least
        QTest::addColumn<double>("loss");  // of the drawn picture in the file
        QTest::addColumn<bool>("damaged"); // listed with a mark
        QTest::addColumn<QString>("extension");

        const struct
        {
            const char *name;
            QByteArray bytes;
            bool whole;
            double loss;
            bool damaged;
        } layouts[] = {
            // A cut run is a way of writing BMPs that leaves the rest blank.
            {"OS/2 1.x palette", bmp::os2Palette8(), true, 0, false},
            {"RLE8 cut run", bmp::runLength(8, false, 40), false, 0, false},
            {"RLE4 cut run", bmp::runLength(4, false, 40), false, 0, false},
            {"RLE8 top-down", bmp::runLength(8, true, 0), true, 0, false},
            {"RLE4 top-down", bmp::runLength(4, true, 0), true, 0, false},
            {"short palette", bmp::shortPalette(), true, 0, false},
            {"16-bit bit fields", bmp::bitFields565(), true, 8, false}, // 5 and 6 bits a channel
            {"holding JPEG", bmp::embedded("jpeg"), true, 8, false},
            {"holding PNG", bmp::embedded("png"), true, 0, false},
            {"pixels cut short", bmp::cutPixels(), false, 0, true},
        };
        for (const auto &layout : layouts) {
            for (const char *extension : {".png", ".jpg", ".bmp"})
                QTest::addRow("%s %s", layout.name, extension)
                    << layout.bytes << layout.whole << layout.loss << layout.damaged
                    << QString::fromLatin1(extension);
        }
    }

    void bmpLayoutsThroughTheTool()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QFETCH(double, loss);
        QFETCH(bool, damaged);
        QFETCH(QString, extension);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'-');
        const QString input = path(QStringLiteral("bmp/") + tag + QStringLiteral(".bmp"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("bmp"))));
        QVERIFY(writeFile(input, bytes));

        // Listed, with a mark when cut short; showing what was drawn.
        const auto listed = imagelist::inspectImage(input);
        if (const QString *error = std::get_if<QString>(&listed))
            QFAIL(qPrintable(*error));
        const imagelist::ImageFacts &facts = std::get<imagelist::ImageFacts>(listed);
        QCOMPARE(facts.size, QSize(bmp::Width, bmp::Height));
        QCOMPARE(!imagelist::pictureWarning(facts).isEmpty(), damaged);
        const QImage expected = std::get<QImage>(imagelist::readImage(input));
        const int held = whole ? bmp::Height : bmp::Height / 2;
        const QRect rows(0, bmp::Height - held, bmp::Width, held);
        const double drawnApart = distance(expected.copy(rows), bmp::picture().copy(rows));
        QVERIFY2(drawnApart <= loss, qPrintable(QString::number(drawnApart)));
        // Decoded alike each time, also where a cut file holds nothing.
        QCOMPARE(std::get<QImage>(imagelist::readImage(input)), expected);

        const QString output = path(QStringLiteral("bmp out/") + tag + extension);
        QVERIFY(QDir().mkpath(path(QStringLiteral("bmp out"))));
        CommandLog log;
        QVERIFY2(convertImage(job(input, output), log), qPrintable(log.text()));
        QCOMPARE(privateFolderEntries(), QStringList());
        const QImage result(output);
        QCOMPARE(result.size(), expected.size());
        QVERIFY(isShownThroughTheTool(result, expected, extension));
    }

    // What the tool reads as viewers do reaches it as it is: no copy costs
    // time on the common pictures.
    void plainPicturesReachTheToolAsTheyAre_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        photoLike(40, 30).save(&jpeg, "jpeg", 90);
        QBuffer bmp24;
        bmp24.open(QIODevice::WriteOnly);
        photoLike(40, 30).save(&bmp24, "bmp");
        const QByteArray pixels = bmp::indexedPixels(8);
        QTest::newRow("PNG") << "plain.png" << readFile(m_input);
        QTest::newRow("baseline JPEG") << "plain.jpg" << jpeg.data();
        QTest::newRow("JPEG with data after its end")
            << "trailer.jpg" << jpeg.data() + QByteArray(100, '\0');
        QTest::newRow("24-bit BMP") << "plain.bmp" << bmp24.data();
        QTest::newRow("8-bit BMP, whole palette")
            << "palette.bmp"
            << bmp::file(bmp::infoHeader(bmp::Height, 8, 0, pixels.size()), bmp::palette(256, 4),
                         pixels);
    }

    void plainPicturesReachTheToolAsTheyAre()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString file = path(QStringLiteral("plain/") + name);
        QVERIFY(QDir().mkpath(path(QStringLiteral("plain"))));
        QVERIFY(writeFile(file, bytes));
        const ToolInput input = prepareToolInput(file, m_tempFolder);
        QCOMPARE(input.path, file);
        QCOMPARE(input.made, QString());
        const auto facts = imagelist::inspectImage(file);
        QVERIFY(std::holds_alternative<imagelist::ImageFacts>(facts));
        QCOMPARE(imagelist::pictureWarning(std::get<imagelist::ImageFacts>(facts)), QString());
    }
};

QTEST_GUILESS_MAIN(TestToolInput)
#include "tst_toolinput.moc"
