#include "heiffiles.h"
#include "pipeline/conversion.h"
#include "testfiles.h"
#include "toolfixture.h"
#include "waitedruns.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace pipeline;

namespace {

// The format a file's first bytes say it is in, as its usual extension.
QString formatOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (bytes.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpg");
    if (bytes.startsWith("BM"))
        return QStringLiteral("bmp");
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)))
        return QStringLiteral("tiff");
    return {};
}

// The picture as a format without transparency shows it: on white.
QImage onWhite(const QImage &image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

// The mean of each pixel's largest difference in a channel, alpha
// included; colours of fully transparent pixels do not count.
double alphaDistance(const QImage &a, const QImage &b)
{
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            int apart = qAbs(qAlpha(p) - qAlpha(q));
            if (qAlpha(p) != 0 || qAlpha(q) != 0)
                apart = std::max({apart, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                  qAbs(qBlue(p) - qBlue(q))});
            sum += apart;
        }
    }
    return sum / (qreal(first.width()) * first.height());
}

// The picture in a file as a viewer that manages colours shows it on an
// sRGB screen: 8-bit RGB through the profile it carries (ImageMagick,
// through lcms); as it stands when it carries none.
QByteArray displayedPixels(const QString &file, const QString &srgbProfile)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"),
                  {file, QStringLiteral("-profile"), srgbProfile, QStringLiteral("-alpha"),
                   QStringLiteral("off"), QStringLiteral("-depth"), QStringLiteral("8"),
                   QStringLiteral("rgb:-")});
    if (!convert.waitForFinished(120000) || convert.exitCode() != 0)
        return {};
    return convert.readAllStandardOutput();
}

// The root mean square of the differences of two runs of 8-bit samples.
double rootMeanSquare(const QByteArray &a, const QByteArray &b)
{
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const int apart = uchar(a[i]) - uchar(b[i]);
        sum += apart * apart;
    }
    return std::sqrt(sum / double(std::max<qsizetype>(a.size(), 1)));
}

// The EXIF entries a file holds, "key value" a line, as the exiv2 tool
// prints them.
QStringList exifEntries(const QString &file)
{
    QProcess exiv2;
    exiv2.start(QStringLiteral("exiv2"), {QStringLiteral("-q"), QStringLiteral("-PEkv"), file});
    if (!exiv2.waitForFinished(60000))
        return {};
    QStringList entries;
    for (const QString &line :
         QString::fromUtf8(exiv2.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        entries.append(line.simplified());
    return entries;
}

bool runExiv2(const QStringList &arguments)
{
    QProcess exiv2;
    exiv2.start(QStringLiteral("exiv2"), arguments);
    return exiv2.waitForFinished(60000) && exiv2.exitCode() == 0;
}

} // namespace

// Results in every output format: its encoding and quality, transparency,
// the source's colour profile and, on request, its camera information.
class TestOutputFormats : public QObject, private ToolFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpTool()); }

    void formatsAndQuality_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("keepsAlpha");
        QTest::addColumn<double>("tolerance"); // mean difference from the tool's PNG

        struct Format
        {
            const char *extension;
            bool keepsAlpha;
            double lowLoss;  // at quality 30
            double highLoss; // at quality 95
        };
        // TIFF keeps alpha multiplied in: a step of rounding where half seen.
        for (const Format &format :
             {Format{"png", true, 0, 0}, Format{"jpg", false, 12, 4}, Format{"bmp", false, 0, 0},
              Format{"webp", true, 12, 4}, Format{"tiff", true, 0.5, 0.5}}) {
            for (const bool alpha : {false, true}) {
                for (const int quality : {30, 95}) {
                    QTest::addRow("%s%s q%d", format.extension, alpha ? " alpha" : "", quality)
                        << QString::fromLatin1(format.extension) << alpha << quality
                        << format.keepsAlpha << (quality == 30 ? format.lowLoss : format.highLoss);
                }
            }
        }
    }

    void formatsAndQuality()
    {
        QFETCH(QString, extension);
        QFETCH(bool, alpha);
        QFETCH(int, quality);
        QFETCH(bool, keepsAlpha);
        QFETCH(double, tolerance);

        QImage picture = photoLike(96, 64).convertToFormat(QImage::Format_ARGB32);
        if (alpha) {
            // Clear on the left, half seen in the middle.
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width() / 2; ++x)
                    picture.setPixel(x, y, qRgba(0, 0, 0, x < 16 ? 0 : 128));
            }
        }
        const QString input = path(QStringLiteral("formats-%1.png").arg(alpha));
        QVERIFY(picture.save(input));
        CommandLog log;
        const QString reference = path(QStringLiteral("formats-%1 reference.png").arg(alpha));
        if (!QFile::exists(reference))
            QVERIFY(convertImage(job(input, reference), log));

        ConversionJob conversion = job(input, path(QStringLiteral("formats.") + extension));
        conversion.quality = quality;
        ConversionResult result;
        QVERIFY2(convertImage(conversion, log, &result), qPrintable(log.text()));
        const QByteArray bytes = readFile(result.storedAs);
        QFile::remove(result.storedAs);
        QCOMPARE(formatOf(bytes), extension);
        const QImage stored = QImage::fromData(bytes);
        QCOMPARE(stored.size(), picture.size());
        const QImage expected(reference);
        QCOMPARE(stored.hasAlphaChannel() && !isOpaque(stored), alpha && keepsAlpha);
        const double apart =
            keepsAlpha ? alphaDistance(stored, expected) : distance(stored, onWhite(expected));
        QVERIFY2(apart <= tolerance, qPrintable(QString::number(apart)));
        if (extension == QStringLiteral("jpg") || extension == QStringLiteral("webp")) {
            // The quality is the encoder's: a lower one makes a smaller file.
            conversion.quality = quality == 30 ? 95 : 30;
            QVERIFY(convertImage(conversion, log, &result));
            const qint64 other = QFileInfo(result.storedAs).size();
            QFile::remove(result.storedAs);
            QVERIFY(quality == 30 ? bytes.size() < other : bytes.size() > other);
        }
    }

    // Patches of saturated colours whose numbers mean other colours in
    // each profile: through every format the result shows the source's
    // colours; one without a profile keeps its numbers.
    void colourProfilesTravel_data()
    {
        QTest::addColumn<int>("space"); // a QColorSpace::NamedColorSpace, 0 for none
        QTest::addColumn<QString>("sourceFormat");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<double>("tolerance"); // RMS over the samples shown

        struct Source
        {
            const char *name;
            int space;
            const char *format;
        };
        const Source sources[] = {{"Display P3 JPEG", QColorSpace::DisplayP3, "jpg"},
                                  {"ROMM PNG", QColorSpace::ProPhotoRgb, "png"},
                                  {"sRGB JPEG", QColorSpace::SRgb, "jpg"},
                                  {"sRGB PNG", QColorSpace::SRgb, "png"},
                                  {"no profile PNG", 0, "png"}};
        for (const Source &source : sources) {
            for (const char *extension : {"png", "jpg", "webp", "tiff", "bmp"}) {
                const bool lossy = !qstrcmp(extension, "jpg") || !qstrcmp(extension, "webp");
                QTest::addRow("%s to %s", source.name, extension)
                    << source.space << QString::fromLatin1(source.format)
                    << QString::fromLatin1(extension) << (lossy ? 10.0 : 1.0);
            }
        }
    }

    void colourProfilesTravel()
    {
        QFETCH(int, space);
        QFETCH(QString, sourceFormat);
        QFETCH(QString, extension);
        QFETCH(double, tolerance);

        const QString srgb = path(QStringLiteral("sRGB.icc"));
        if (!QFile::exists(srgb))
            writeFile(srgb, QColorSpace(QColorSpace::SRgb).iccProfile());
        // Patches of 16 pixels: the effect below leaves them as they are.
        QImage patches(8, 6, QImage::Format_RGB32);
        for (int i = 0; i < 48; ++i)
            patches.setPixel(i % 8, i / 8,
                             QColor::fromHsv(i * 7, 255 - i % 3 * 60, 255 - i % 4 * 50).rgb());
        patches = patches.scaled(128, 96);
        if (space != 0)
            patches.setColorSpace(QColorSpace(QColorSpace::NamedColorSpace(space)));
        const QString input = path(QStringLiteral("profiled %1.%2").arg(space).arg(sourceFormat));
        if (!QFile::exists(input)) {
            // A JPEG without chroma subsampling: decoders then agree on
            // its pixels.
            const QString png = path(QStringLiteral("profiled %1.png").arg(space));
            QVERIFY(patches.save(png));
            if (input != png)
                QVERIFY(magick({png, "-sampling-factor", "1x1", "-quality", "100", input}));
        }
        QCOMPARE(QImage(input).colorSpace().isValid(), space != 0);

        CommandLog log;
        ConversionResult result;
        QVERIFY2(convertImage(
                     job(input, path(QStringLiteral("profiled.") + extension), Effect::Simple, 50),
                     log, &result),
                 qPrintable(log.text()));
        const auto removeResult = qScopeGuard([&] { QFile::remove(result.storedAs); });
        // A format that holds a profile gets the source's, BMP sRGB pixels.
        const QImage stored(result.storedAs);
        QCOMPARE(stored.colorSpace().isValid(), space != 0 && extension != QStringLiteral("bmp"));
        if (stored.colorSpace().isValid())
            QCOMPARE(stored.colorSpace(), QImage(input).colorSpace());

        const QByteArray shownSource = displayedPixels(input, srgb);
        const QByteArray shownResult = displayedPixels(result.storedAs, srgb);
        QCOMPARE(shownSource.size(), 128 * 96 * 3);
        QCOMPARE(shownResult.size(), shownSource.size());
        const double apart = rootMeanSquare(shownSource, shownResult);
        QVERIFY2(apart <= tolerance, qPrintable(QString::number(apart)));
    }

    // A photo with a date, a camera, a copyright, where it was taken and a
    // thumbnail of itself: with the option the dates, the camera and the
    // copyright go with it where the format holds them; where it was taken
    // and what it showed never do.
    void cameraInformationOnRequest_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("kept");
        for (const char *extension : {"png", "jpg", "webp", "tiff", "bmp"}) {
            for (const bool keep : {true, false}) {
                QTest::addRow("%s%s", extension, keep ? " kept" : "")
                    << QString::fromLatin1(extension) << keep
                    << (keep && qstrcmp(extension, "bmp") != 0);
            }
        }
    }

    void cameraInformationOnRequest()
    {
        QFETCH(QString, extension);
        QFETCH(bool, keep);
        QFETCH(bool, kept);
        const QString input = path(QStringLiteral("camera/photo.jpg"));
        const QStringList taken = {
            QStringLiteral("Exif.Image.Make Maker"), QStringLiteral("Exif.Image.Model Model 7"),
            QStringLiteral("Exif.Image.Copyright Jo Doe"),
            QStringLiteral("Exif.Photo.DateTimeOriginal 2024:05:06 07:08:09"),
            QStringLiteral("Exif.Photo.OffsetTimeOriginal +02:00")};
        if (!QFile::exists(input)) {
            QVERIFY(QDir().mkpath(path(QStringLiteral("camera"))));
            QVERIFY(photoLike(96, 64).save(input, "jpeg", 90));
            QVERIFY(photoLike(24, 16, 7).save(path(QStringLiteral("camera/photo-thumb.jpg")),
                                              "jpeg", 90));
            QStringList arguments;
            for (const QString &entry : taken)
                arguments << QStringLiteral("-Mset ") + entry;
            arguments << QStringLiteral("-Mset Exif.GPSInfo.GPSLatitudeRef N")
                      << QStringLiteral("-Mset Exif.GPSInfo.GPSLatitude 4/1 15/1 33/1") << input;
            QVERIFY(runExiv2(arguments));
            QVERIFY(runExiv2({QStringLiteral("-it"), input})); // photo-thumb.jpg
            const QStringList source = exifEntries(input);
            QVERIFY(source.filter(QStringLiteral("Exif.GPSInfo.GPSLatitude ")).size() == 1);
            QVERIFY(!source.filter(QStringLiteral("Exif.Thumbnail.")).isEmpty());
        }

        ConversionJob conversion = job(input, path(QStringLiteral("camera/result.") + extension));
        conversion.keepsCameraInformation = keep;
        CommandLog log;
        ConversionResult result;
        QVERIFY2(convertImage(conversion, log, &result), qPrintable(log.text()));
        const auto removeResult = qScopeGuard([&] { QFile::remove(result.storedAs); });
        QVERIFY(!QImage(result.storedAs).isNull());
        const QStringList entries = exifEntries(result.storedAs);
        for (const QString &entry : taken)
            QVERIFY2(entries.contains(entry) == kept, qPrintable(entry));
        QVERIFY2(entries.filter(QStringLiteral("Exif.GPSInfo")).isEmpty(),
                 qPrintable(entries.join(u'|')));
        QVERIFY(entries.filter(QStringLiteral("Exif.Thumbnail")).isEmpty());
    }

    // A sticker: clear around a disc, half seen in a ring, through Quadtree
    // into every format that holds transparency, and as a palette PNG; from
    // a PNG, and from the formats whose alpha the tool misreads or cannot
    // read.
    void quadtreeKeepsTransparency_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("palette");
        QTest::addColumn<int>("alphaTolerance"); // TIFF stores alpha multiplied in
        QTest::addColumn<QString>("source");
        QTest::newRow("png") << "png" << false << 0 << "png";
        QTest::newRow("png from a palette") << "png" << true << 0 << "png";
        QTest::newRow("webp") << "webp" << false << 0 << "png";
        QTest::newRow("tiff") << "tiff" << false << 1 << "png";
        QTest::newRow("png from WebP") << "png" << false << 0 << "webp";
        QTest::newRow("png from AVIF") << "png" << false << 0 << "avif";
        QTest::newRow("webp from HEIC") << "webp" << false << 0 << "heic";
    }

    void quadtreeKeepsTransparency()
    {
        QFETCH(QString, extension);
        QFETCH(bool, palette);
        QFETCH(int, alphaTolerance);
        QFETCH(QString, source);

        QImage sticker = photoLike(120, 90).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < sticker.height(); ++y) {
            for (int x = 0; x < sticker.width(); ++x) {
                const double r = std::hypot(x - 60, y - 45);
                if (r > 40)
                    sticker.setPixel(x, y, qRgba(0, 0, 0, 0));
                else if (r > 32)
                    sticker.setPixel(x, y, (sticker.pixel(x, y) & 0xFFFFFF) | 0x80000000);
            }
        }
        if (palette)
            sticker = sticker.convertToFormat(QImage::Format_Indexed8);
        const QString input = path(QStringLiteral("sticker-%1.").arg(palette) + source);
        if (isHeifName(input))
            QVERIFY(writeHeif(input, sticker).isEmpty());
        else
            QVERIFY(sticker.save(input, nullptr, source == QStringLiteral("webp") ? 100 : -1));
        // As a viewer shows it: what the effect's alpha is measured against.
        sticker = viewed(input).convertToFormat(QImage::Format_ARGB32);
        // The tool itself reads only the PNG as viewers do.
        QString toolsInput = input;
        if (source != QStringLiteral("png")) {
            toolsInput = path(QStringLiteral("sticker-shown.png"));
            QVERIFY(sticker.save(toolsInput));
        }

        ConversionJob conversion =
            job(input, path(QStringLiteral("sticker.") + extension), Effect::Quadtree, 5);
        CommandLog log;
        ConversionResult result;
        QVERIFY2(convertImage(conversion, log, &result), qPrintable(log.text()));
        const QImage stored = QImage(result.storedAs).convertToFormat(QImage::Format_ARGB32);
        QFile::remove(result.storedAs);
        QCOMPARE(stored.size(), sticker.size());
        for (int y = 0; y < stored.height(); ++y) {
            for (int x = 0; x < stored.width(); ++x) {
                QVERIFY2(qAbs(qAlpha(stored.pixel(x, y)) - qAlpha(sticker.pixel(x, y))) <=
                             alphaTolerance,
                         qPrintable(QStringLiteral("alpha at %1,%2").arg(x).arg(y)));
            }
        }

        // Where the sticker is opaque, its colours are the plain command's.
        const QString plain = path(QStringLiteral("sticker plain.png"));
        QFile::remove(plain);
        CommandLog plainLog;
        QVERIFY(runCaptured(toolProgram(m_toolFolder),
                            makeToolCommand(Effect::Quadtree, 5, toolsInput, plain), m_toolFolder,
                            plainLog));
        const QImage reference = QImage(plain).convertToFormat(QImage::Format_ARGB32);
        int largest = 0;
        for (int y = 0; y < stored.height(); ++y) {
            for (int x = 0; x < stored.width(); ++x) {
                if (qAlpha(sticker.pixel(x, y)) != 255)
                    continue;
                const QRgb p = stored.pixel(x, y);
                const QRgb q = reference.pixel(x, y);
                largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                    qAbs(qBlue(p) - qBlue(q))});
            }
        }
        QVERIFY2(largest <= (extension == QStringLiteral("webp") ? 40 : 0),
                 qPrintable(QString::number(largest)));
    }
};

QTEST_GUILESS_MAIN(TestOutputFormats)
#include "tst_outputformats.moc"
