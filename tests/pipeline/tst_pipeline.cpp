/*
 * Exercises a conversion from the picture read to the file stored: the tool's command line, its
 * captured log, formats and quality, colour profiles, camera information, free names, private
 * folders and whole batches. Most tests are a pair of slots, the one ending in _data filling a
 * table and the other running once per row. initTestCase links the real G'MIC into a folder and
 * makes the shared input; where a tool has to misbehave, a shell script takes its place. Results
 * are measured against references made apart from convertImage, by running the tool directly or
 * reading files with other programs. Files in the shared folder outlive a row, so many rows remove
 * what they stored.
 */
#include "heiffiles.h"
#include "pipeline/batch.h"
#include "pipeline/batchfolders.h"
#include "pipeline/capturedrun.h"
#include "pipeline/conversion.h"
#include "pipeline/outputfiles.h"
#include "pipeline/outputnames.h"
#include "pipeline/privatefolder.h"
#include "pipeline/toolcommand.h"
#include "pipeline/toolinput.h"
#include "testfiles.h"
#include "waitedruns.h"

#include "imagelist/imagefiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pipeline;

namespace {

// The number of colour components of a baseline or progressive JPEG.
int jpegComponents(const QByteArray &jpeg)
{
    // The walk starts behind the two bytes that open a JPEG and goes from segment to segment. The
    // bound keeps the furthest byte read, nine past the marker's start, inside the data.
    for (qsizetype i = 2; i + 9 < jpeg.size();) {
        if (uchar(jpeg[i]) != 0xFF)
            return -1;
        const uchar marker = uchar(jpeg[i + 1]);
        // The length is stored high byte first and counts its own two bytes but not the two of the
        // marker, which is why the step below adds 2. A length of 16 moves the walk on by 18.
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        // In a frame header the marker (2 bytes), length (2), precision (1), height (2) and width
        // (2) come before the count of components, which puts it at offset 9.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return uchar(jpeg[i + 9]);
        i += 2 + length;
    }
    // No frame header was met before the data ran out. -1 equals no real count, so a comparison
    // with 3 fails.
    return -1;
}

// The row of stars that closes a run's frame in the log; the expected logs add the line end and a
// blank line to it.
const QString Stars = QString(34, QLatin1Char('*'));

// Each channel has to be within the tolerance by itself, so a large error in one is not averaged
// away by two good ones. Alpha is left out.
bool isNear(const QColor &a, const QColor &b)
{
    const int tolerance = 24; // JPEG's colour rounding, twice
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// How far apart two pictures of one size are: the mean over the pixels of
// the largest difference in a colour channel.
double distance(const QImage &a, const QImage &b)
{
    // RGB32 drops alpha, so use this for opaque pictures or ones already laid on white. Both must
    // be of one size: the loops run over the first and read the second at the same places.
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            // One pixel adds its worst channel: (10, 20, 30) against (12, 20, 25) adds 5, not 7. A
            // shift in a single channel therefore counts in full.
            sum += std::max(
                {qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
        }
    }
    // A picture that could not be read has no pixels, and zero by zero gives not-a-number. That is
    // not below or equal to any tolerance, so the callers' "apart <= tolerance" fails as it
    // should.
    return sum / (qreal(first.width()) * first.height());
}

// The format a file's first bytes say it is in, as its usual extension.
QString formatOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (bytes.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpg");
    if (bytes.startsWith("BM"))
        return QStringLiteral("bmp");
    // The four bytes between the two words hold the file's size and differ from file to file, so
    // they are passed over.
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    // These two marks hold a zero byte, so their length is given. As C strings they would end at
    // the zero, and "MM" alone would pass for a TIFF.
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)))
        return QStringLiteral("tiff");
    return {};
}

// The picture as a format without transparency shows it: on white.
QImage onWhite(const QImage &image)
{
    // A new QImage has undefined pixels, so the white fill has to come before the drawing. The
    // painter then blends by alpha: a clear pixel stays white, and half seen black comes out as
    // middle grey.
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
    // ARGB32 holds colours that are not multiplied by alpha, so half seen pixels compare by their
    // true colour. As in distance, the two pictures must be of one size.
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            int apart = qAbs(qAlpha(p) - qAlpha(q));
            // Colours count as soon as one of the two pixels can be seen. Two clear pixels add 0
            // whatever colours lie under them, while a clear one against an opaque one adds 255
            // through alpha alone.
            if (qAlpha(p) != 0 || qAlpha(q) != 0)
                apart = std::max({apart, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                  qAbs(qBlue(p) - qBlue(q))});
            sum += apart;
        }
    }
    return sum / (qreal(first.width()) * first.height());
}

bool isOpaque(const QImage &image)
{
    // An alpha channel says nothing by itself about transparency, so the pixels are looked at.
    // Formats without alpha convert to 255 throughout and count as opaque.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

// The picture in a file as a viewer that manages colours shows it on an
// sRGB screen: 8-bit RGB through the profile it carries (ImageMagick,
// through lcms); as it stands when it carries none.
QByteArray displayedPixels(const QString &file, const QString &srgbProfile)
{
    QProcess convert;
    // "rgb:-" writes bare samples to standard output, three bytes a pixel without a header, so the
    // size of the answer follows from the picture: 128 x 96 pixels give 36864 bytes.
    convert.start(QStringLiteral("convert"),
                  {file, QStringLiteral("-profile"), srgbProfile, QStringLiteral("-alpha"),
                   QStringLiteral("off"), QStringLiteral("-depth"), QStringLiteral("8"),
                   QStringLiteral("rgb:-")});
    // Failure gives an empty array. Callers compare the size first, which turns a failed run into
    // a failed check instead of a perfect match.
    if (!convert.waitForFinished(120000) || convert.exitCode() != 0)
        return {};
    return convert.readAllStandardOutput();
}

// The root mean square of the differences of two runs of 8-bit samples.
double rootMeanSquare(const QByteArray &a, const QByteArray &b)
{
    // Both arrays must be equally long, since the index of the first is used on the second.
    // Differences of 3 and 4 over two samples give the root of 25 / 2, about 3.5, so large errors
    // weigh more than in a plain mean.
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const int apart = uchar(a[i]) - uchar(b[i]);
        sum += apart * apart;
    }
    // The floor of 1 avoids a division by zero: two empty arrays are 0 apart, so their sizes have
    // to be checked beforehand.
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
    // The tool pads its columns with blanks. Simplifying a line leaves single ones, so an entry
    // compares equal to text such as "Exif.Image.Make Maker".
    for (const QString &line :
         QString::fromUtf8(exiv2.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        entries.append(line.simplified());
    return entries;
}

// True needs both an end within the minute and status 0. A program that cannot be started counts
// as a failure too, since the wait then returns false.
bool runExiv2(const QStringList &arguments)
{
    QProcess exiv2;
    exiv2.start(QStringLiteral("exiv2"), arguments);
    return exiv2.waitForFinished(60000) && exiv2.exitCode() == 0;
}

// The arguments go to ImageMagick as a list, without a shell between, so file names with blanks
// need no quoting. The wait is longer than for exiv2, as pictures are drawn and encoded here.
bool magick(const QStringList &arguments)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"), arguments);
    return convert.waitForFinished(120000) && convert.exitCode() == 0;
}

// BMP files of the layouts the tool misreads, built byte by byte: a
// picture of four quadrants in four colours of a palette, so a misread, a
// flip or a wrong palette shows in any quadrant.
namespace bmp {

// The sizes keep the layouts simple: a row of 64 one-byte pixels is a multiple of four and needs
// no padding, and half a row, 32 pixels, fits in the single byte that counts a run.
constexpr int Width = 64;
constexpr int Height = 48;
// The first colour is used by no quadrant. Pixels left at index 0, as where a file was cut, are
// black and cannot pass for a part of the picture.
const QRgb Colours[] = {qRgb(0, 0, 0), qRgb(230, 30, 30), qRgb(30, 200, 40), qRgb(40, 60, 220),
                        qRgb(240, 220, 20)};

// Numbers the quadrants from 1: (0, 0) gives 1, (40, 0) gives 2, (0, 30) gives 3 and (40, 30)
// gives 4.
int index(int x, int y)
{
    return 1 + (x >= Width / 2 ? 1 : 0) + (y >= Height / 2 ? 2 : 0);
}

// The yardstick for the layouts below, drawn from the same index function that fills the files, so
// the two cannot drift apart.
QImage picture()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image.setPixel(x, y, Colours[index(x, y)]);
    return image;
}

// Puts numbers together low byte first, as BMP wants them whatever the machine's own order. The
// calls return the writer itself, so a header reads as one chain ending in its bytes.
struct Writer
{
    QByteArray bytes;
    Writer &u16(int value)
    {
        bytes += char(value & 0xFF);
        bytes += char((value >> 8) & 0xFF);
        return *this;
    }
    // Splitting with masks also serves negative values: a height of -48 is written as D0 FF FF FF,
    // its two's complement form, which is how a top-down BMP is marked.
    Writer &u32(qint64 value) { return u16(int(value & 0xFFFF)).u16(int((value >> 16) & 0xFFFF)); }
};

// A Windows information header of 40 bytes.
QByteArray infoHeader(int height, int bits, int compression, qsizetype dataSize, int colours = 0)
{
    // The fields add up to the 40 bytes that the first one announces, so adding or dropping one
    // breaks the file. A colour count of 0 means the full palette for the depth; the short palette
    // passes its real count instead.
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
        // Entries past the five colours are a middle grey that the picture does not use, so a
        // pixel read through a wrong index shows.
        const QRgb colour = i < 5 ? Colours[i] : qRgb(128, 128, 128);
        // BMP stores blue first. The fourth, empty byte belongs to the palettes of the 40-byte
        // header; the old 12-byte header has entries of three.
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
    // Where the pixels begin, counted from the start of the file; the file's own header takes 14
    // bytes. For 8 bits with a whole palette that is 14 + 40 + 1024 = 1078, and the 3072 bytes of
    // pixels make a file of 4150.
    const qsizetype start = 14 + header.size() + table.size();
    return "BM" + Writer().u32(start + pixels.size()).u32(0).u32(start).bytes + header + table +
           pixels;
}

// Rows from the bottom up, as BMPs store them, or from the top down.
QList<int> rows(bool topDown)
{
    // Gives picture rows in the order they are written: bottom up begins with 47, top down with 0.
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
            // The first pixel of a byte ends up in its high bits. At 4 bits, neighbours of index 1
            // and 2 make 0x12; at 8 bits the loop runs once and the byte is the index itself.
            for (int i = 0; i < 8 / bits; ++i)
                packed = (packed << bits) | index(x + i, y);
            row += char(packed);
        }
        // Rows must end on a multiple of four bytes. The rounding (64 + 3) / 4 * 4 gives 64 again,
        // so nothing is added at this width, but another width would need it.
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
            // Stops at the right edge and where the colour changes. A row splits in the middle, so
            // it gives two runs of 32.
            while (x + run < Width && index(x + run, y) == index(x, y))
                ++run;
            data += char(run);
            // With 4 bits the value byte holds two pixels that alternate over the run. Multiplying
            // by 0x11 puts the same index in both halves: 2 becomes 0x22.
            data += char(bits == 8 ? index(x, y) : index(x, y) * 0x11);
            x += run;
        }
        data += QByteArray("\0\0", 2);
    }
    // A row takes 6 bytes, two runs and its end mark, so the picture has 48 x 6 + 2 = 290. Cutting
    // 40 leaves 250: 41 whole rows and both runs of the 42nd. Bottom up, the missing rows are the
    // six at the top, and the lower half is untouched.
    data += QByteArray("\0\1", 2);
    return data.chopped(cut);
}

QByteArray os2Palette8()
{
    // This header is 12 bytes long with 16-bit sizes, and its palette entries have no fourth byte.
    // The pixels thus start at 14 + 12 + 768 = 794.
    const QByteArray header = Writer().u32(12).u16(Width).u16(Height).u16(1).u16(8).bytes;
    return file(header, palette(256, 3), indexedPixels(8));
}

QByteArray runLength(int bits, bool topDown, int cut)
{
    const QByteArray data = runs(bits, topDown, cut);
    // A negative height announces rows from the top down and must agree with the order in which
    // the runs were written. Compression 1 stands for 8-bit runs and 2 for 4-bit ones.
    return file(infoHeader(topDown ? -Height : Height, bits, bits == 8 ? 1 : 2, data.size()),
                palette(1 << bits, 4), data);
}

QByteArray shortPalette()
{
    const QByteArray pixels = indexedPixels(8);
    // The header counts 16 colours and the table holds just those, so the pixels begin at 14 + 40
    // + 64 = 118. A reader that takes 256 entries for granted reads pixels as colours.
    return file(infoHeader(Height, 8, 0, pixels.size(), 16), palette(16, 4), pixels);
}

QByteArray bitFields565()
{
    QByteArray pixels;
    for (int y : rows(false)) {
        Writer row;
        for (int x = 0; x < Width; ++x) {
            const QRgb c = Colours[index(x, y)];
            // Packs red into 5 bits, green into 6 and blue into 5. (230, 30, 30) becomes 28, 7 and
            // 3, or 0xE0E3. The dropped bits cost at most 7 in a channel, which the loss of 8 in
            // the layouts table allows for.
            row.u16((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3);
        }
        pixels += row.bytes;
    }
    const QByteArray masks = Writer().u32(0xF800).u32(0x07E0).u32(0x001F).bytes;
    // The three masks follow the header and come before the pixels, so they are passed as a part
    // of it and the start of the pixels counts their 12 bytes. A row of 64 two-byte pixels needs
    // no padding.
    return file(infoHeader(Height, 16, 3, pixels.size()) + masks, {}, pixels);
}

QByteArray embedded(const char *format)
{
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    picture().save(&stream, format, 95);
    // The compression field tells which kind of file is embedded, 4 for JPEG and 5 for PNG. The
    // bit depth in the header is then 0, because the embedded file brings its own.
    const int compression = qstrcmp(format, "jpeg") == 0 ? 4 : 5;
    return file(infoHeader(Height, 0, compression, stream.data().size()), {}, stream.data());
}

// Uncompressed pixels cut short: the top rows are missing.
QByteArray cutPixels()
{
    // The header still announces all 3072 bytes while 640 are gone. At 64 bytes a row that makes
    // ten rows, the top ten since rows go from the bottom up, and the lower half stays whole.
    const QByteArray pixels = indexedPixels(8);
    return file(infoHeader(Height, 8, 0, pixels.size()), palette(256, 4), pixels)
        .chopped(Width * 10);
}

} // namespace bmp

bool isHeifName(const QString &file)
{
    return file.endsWith(QStringLiteral(".heic")) || file.endsWith(QStringLiteral(".avif"));
}

// The picture in a file as a viewer shows it, decoded by others than the
// program: libheif for HEIF; Qt, turned by the EXIF tag Qt's WebP reader
// leaves out, for the WebP of the table (EXIF orientation 6).
QImage viewed(const QString &file)
{
    if (isHeifName(file))
        return readHeif(file);
    const QImage stored(file);
    // The turn hangs on the file name alone, so a new WebP with an orientation has to be named to
    // match or be handled here. A quarter clockwise makes 60 x 24 into 24 x 60.
    return file.endsWith(QStringLiteral("turned.webp"))
               ? stored.transformed(QTransform().rotate(90))
               : stored;
}

// Red on the left, blue on the right: which way it is shown turned is plain.
QImage halves()
{
    // The sides differ, so a missed quarter turn shows in the size alone, and the two colours tell
    // clockwise from anticlockwise.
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
    // The folder is made first, as the rows ask for files in one that does not exist yet. A name
    // that no branch knows gives false, which the caller reports.
    QDir().mkpath(QFileInfo(file).path());
    const QString name = QFileInfo(file).fileName();
    // Red comes first and blue second. The test expects red, so a result taken from the last frame
    // or blended from both is caught.
    if (name == QStringLiteral("anim.gif") || name == QStringLiteral("anim.webp"))
        return magick({"-size", "60x40", "-delay", "10", "xc:red", "xc:blue", "-loop", "0", file});
    if (name == QStringLiteral("pages.tif"))
        return magick({"-size", "60x40", "xc:red", "xc:blue", "-depth", "8", file});
    if (name == QStringLiteral("cut.gif")) {
        // The tool aborts on a GIF cut short; viewers show what it holds.
        const QString whole = file + QStringLiteral(".whole.gif");
        // The whole file stays beside the cut one under a name of its own and is not used again.
        // The cut removes the last 300 bytes and leaves the header, so the size can still be read.
        return magick({"-size", "60x40", "gradient:red-blue", whole}) &&
               writeFile(file, readFile(whole).chopped(300));
    }
    if (name == QStringLiteral("cmyk.jpg"))
        return magick({"-size", "60x40", "xc:#E08030", "-colorspace", "CMYK", file});
    // The prefix forces 16 bits a channel; without it the writer may choose a smaller depth that
    // holds the same picture.
    if (name == QStringLiteral("deep.png"))
        return magick({"-size", "60x40", "gradient:red-blue", "-depth", "16", "png48:" + file});
    if (name == QStringLiteral("turned.jpg")) {
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        // Saved to memory first, because the orientation is put into the finished JPEG bytes. The
        // stored pixels stay unturned, 60 x 24.
        return halves().save(&jpeg, "jpeg", 95) &&
               writeFile(file, withExifOrientation(jpeg.data(), 6));
    }
    if (name == QStringLiteral("turned.webp"))
        return writeFile(file, webpWithExifOrientation(halves(), 6));
    // Turned a quarter clockwise by their properties, and anticlockwise.
    if (name == QStringLiteral("turned.heic") || name == QStringLiteral("turned8.avif"))
        return writeHeif(file, halves(), name.contains(u'8') ? 8 : 6).isEmpty();
    // 7200 x 4800 pixels of 4 bytes take 138,240,000 bytes decoded, just over 128 MB
    // (134,217,728).
    if (name == QStringLiteral("large.jpg"))
        return photoLike(7200, 4800).save(file, "jpeg", 80);
    // 5000 x 4000 pixels of 8 bytes take 160,000,000 bytes, past the same limit with fewer pixels
    // because of the 16-bit channels.
    if (name == QStringLiteral("large16.png")) {
        QImageWriter writer(file, "png");
        writer.setQuality(80); // light compression: quick to write
        return writer.write(photoLike(5000, 4000).convertToFormat(QImage::Format_RGBX64));
    }
    return false;
}

} // namespace

// One object runs all tests in the order they are declared, and m_dir lives as long as it does.
// What a test leaves there is seen by the following ones: some reuse it on purpose, such as inputs
// that are slow to make, and others need names that differ.
class TestPipeline : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_toolFolder; // holds a link to the real G'MIC
    // The working folder given to conversions. It is shared by the tests, and several check that
    // it is empty afterwards, so a file left behind by one can make another fail.
    QString m_tempFolder;
    // A PNG of 97 x 61 pixels. Both sides are odd and unequal, so a result that was rounded,
    // turned or padded does not match in size.
    QString m_input;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Asks for hidden entries too, and through the System flag for dangling links, which a plain
    // listing leaves out. An empty list therefore means that nothing at all was left.
    QStringList privateFolderEntries() const
    {
        return QDir(m_tempFolder)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    // A folder whose "gmic" is a shell script standing in for the tool.
    QString standIn(const QString &name, const QByteArray &script)
    {
        // Gives the folder, not the program, because that is what a job takes as its tool folder.
        // For the Simple effect the script sees the input as $1, the scale as $3 and the file to
        // write as $5.
        const QString folder = path(name);
        QDir().mkpath(folder);
        const QString program = toolProgram(folder);
        writeFile(program, "#!/bin/sh\n" + script);
        // The script must be executable to be started like a program; writeFile alone is not
        // relied on for that.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }

    ConversionJob job(const QString &input, const QString &output, Effect effect = Effect::Simple,
                      int scale = 5) const
    {
        // The members are given by position, so a change in the order of ConversionJob has to be
        // followed here. Tests that need a quality, a rule for taken names or camera information
        // set it on the returned job.
        return {input, output, effect, scale, m_toolFolder, m_tempFolder, {}};
    }

    // Whether a stored result is what the effect (Simple, 5) makes of the
    // picture the list shows, run straight on a lossless copy of it: exact
    // but for a JPEG's own loss.
    bool isShownThroughTheTool(const QImage &result, const QImage &shown, const QString &extension)
    {
        const QString copy = path(QStringLiteral("shown.png"));
        const QString reference = path(QStringLiteral("shown result.png"));
        // A reference left from an earlier row would be compared if the tool now failed to write
        // one, so it goes first.
        QFile::remove(reference);
        if (!shown.save(copy))
            return false;
        QProcess direct;
        // Sends the output nowhere, so no pipe can fill up while the wait below, which has no time
        // limit, blocks this process.
        direct.setStandardOutputFile(QProcess::nullDevice());
        direct.setStandardErrorFile(QProcess::nullDevice());
        direct.start(QStringLiteral(GMIC_EXECUTABLE), {copy, "pixelize", "5", "-o", reference});
        if (!direct.waitForFinished(-1) || direct.exitCode() != 0)
            return false;
        const double apart = distance(result, QImage(reference));
        // With a lossless format the result must match pixel for pixel, because both runs get the
        // same picture. A JPEG may be 10 apart on average for its encoding.
        const double tolerance = extension == QStringLiteral(".jpg") ? 10.0 : 0.0;
        if (apart > tolerance)
            qWarning("%g apart from the picture shown", apart);
        return apart <= tolerance;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_toolFolder = path(QStringLiteral("tool"));
        m_tempFolder = path(QStringLiteral("private"));
        QVERIFY(QDir().mkpath(m_toolFolder));
        QVERIFY(QDir().mkpath(m_tempFolder));
        // The link stands under the name that toolProgram expects. Tests can thus put a script in
        // another folder and switch between the two by the folder alone.
        QVERIFY(QFile::link(QStringLiteral(GMIC_EXECUTABLE), toolProgram(m_toolFolder)));
        m_input = path(QStringLiteral("input.png"));
        QVERIFY(photoLike(97, 61).save(m_input));
    }

    void commandLines_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("m");
        const int scales[] = {0, 1, 2, 5, 10, 25, 50, 75, 99, 100};
        // The expected values fit 41.35 times the scale less 39 with the fraction dropped. For 5
        // that is 206.75 - 39 = 167.75, so 167; for 0 it is -39 and for 100 it is 4096. Plain
        // rounding would give 168 for 5.
        const int ms[] = {-39, 2, 43, 167, 374, 994, 2028, 3062, 4054, 4096};
        for (int i = 0; i < 10; ++i)
            QTest::addRow("S=%d", scales[i]) << scales[i] << ms[i];
    }

    void commandLines()
    {
        QFETCH(int, scale);
        QFETCH(int, m);
        QCOMPARE(quadtreeM(scale), m);

        // The blank in the path makes the two forms differ: the shown command line has to quote
        // it, while the argument list must carry it bare, or the quotes would become a part of the
        // file name.
        const QString in = QStringLiteral("/home/u/my photo.png");
        const QString out = QStringLiteral("/tmp/t/kelpixel.png");
        const ToolCommand simple = makeToolCommand(Effect::Simple, scale, in, out);
        QCOMPARE(
            simple.commandLine,
            QStringLiteral("gmic \"/home/u/my photo.png\" pixelize %1 -o \"/tmp/t/kelpixel.png\"")
                .arg(scale));
        QCOMPARE(simple.arguments,
                 QStringList({in, "pixelize", QString::number(scale), "-o", out}));

        const ToolCommand quadtree = makeToolCommand(Effect::Quadtree, scale, in, out);
        // The quotes around the 0 belong to the argument, so they appear in the list as well as in
        // the shown line. At scale 5 the text starts with "0,167,0.5".
        const QString argument = QStringLiteral("0,%1,0.5,0,3,1.5,1,1,\"0\",nan,nan").arg(m);
        QCOMPARE(quadtree.commandLine,
                 QStringLiteral(
                     "gmic \"/home/u/my photo.png\" fx_quadtree %1 -o \"/tmp/t/kelpixel.png\"")
                     .arg(argument));
        QCOMPARE(quadtree.arguments, QStringList({in, "fx_quadtree", argument, "-o", out}));
    }

    void logOfStandIns_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("output");  // what the log holds between its fixed lines
        QTest::addColumn<QString>("closing"); // "" when the output ends its own line
        QTest::addColumn<QString>("ending");  // the frame's last line but its stars

        const QString completed = QStringLiteral("Processing completed successfully.\n");
        const QString failed = QStringLiteral("Processing failed.\n");
        QTest::newRow("prints nothing") << QByteArray("exit 3\n") << ""
                                        << "" << failed;
        // The lines alternate between standard output and standard error and are expected in the
        // order written, which two channels read separately could not promise. The last one has no
        // line end, so the log has to supply it before its closing line.
        QTest::newRow("both channels in order")
            << QByteArray("echo one; echo two >&2; echo three; printf 'no newline' >&2\n")
            << "one\ntwo\nthree\nno newline"
            << "\n"
            << completed;
        // The two octal codes are the UTF-8 bytes of "ü", so the script itself stays ASCII and the
        // row tests how the log decodes what it reads.
        QTest::newRow("non-ASCII") << QByteArray("printf 'gr\\303\\274n\\n'\n") << "grün\n"
                                   << "" << completed;
        // The shell kills itself and can print nothing afterwards, so the line about the signal
        // must come from the runner.
        QTest::newRow("killed") << QByteArray("echo going\nkill -KILL $$\n") << "going\n"
                                << "the tool stopped (signal 9, SIGKILL)\n"
                                << failed;
    }

    void logOfStandIns()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, output);
        QFETCH(QString, closing);
        QFETCH(QString, ending);
        // The row's name doubles as the folder's, which keeps the scripts of different rows apart.
        const QString folder = standIn(QString::fromLatin1(QTest::currentDataTag()), script);
        CommandLog log;
        log.addLine(QStringLiteral("the command"));
        // The input and output names are dummies. The scripts ignore their arguments, and a
        // captured run by itself does not ask for a result file.
        runCaptured(toolProgram(folder), makeToolCommand(Effect::Simple, 5, "in", "out"), folder,
                    log);
        // A run that failed never reads as a success.
        QCOMPARE(log.text(), "the command\nCommencing processing...\n" + output + closing + ending +
                                 Stars + "\n\n");
    }

    void aLongOutputArrivesWhole()
    {
        // Far more than a pipe holds: the runner must drain while waiting.
        const QString folder =
            standIn(QStringLiteral("chatty"), "i=0; while [ $i -lt 3000 ]; do "
                                              "echo \"line $i of a long and chatty tool run\"; "
                                              "i=$((i+1)); done\n");
        CommandLog log;
        runCaptured(toolProgram(folder), makeToolCommand(Effect::Simple, 5, "in", "out"), folder,
                    log);
        QString expected = QStringLiteral("Commencing processing...\n");
        for (int i = 0; i < 3000; ++i)
            expected += QStringLiteral("line %1 of a long and chatty tool run\n").arg(i);
        // Guards the test's own purpose: 3000 lines of 37 to 40 characters make about 119,000,
        // well over the 64 KB a pipe usually holds on Linux. With a shorter script the test would
        // pass without a drain.
        QVERIFY(expected.size() > 64 * 1024);
        expected += QStringLiteral("Processing completed successfully.\n") + Stars + "\n\n";
        QCOMPARE(log.text(), expected);
    }

    void aMissingToolFolderLogsOnlyTheFrame()
    {
        ConversionJob missing = job(m_input, path(QStringLiteral("never.png")));
        missing.toolFolder = path(QStringLiteral("no such folder"));
        CommandLog log;
        QVERIFY(!convertImage(missing, log));
        // The expected command names the file in the private folder and not the job's output: the
        // tool writes there, and the result is placed afterwards. The input appears under its own
        // path, since a plain PNG needs no copy.
        const ToolCommand command = makeToolCommand(Effect::Simple, 5, m_input,
                                                    m_tempFolder + QStringLiteral("/kelpixel.png"));
        QCOMPARE(log.text(), command.commandLine +
                                 "\nCommencing processing...\n"
                                 "Processing failed.\n" +
                                 Stars + "\n\n");
        // The output must be absent too, so that a failed start leaves no empty file in the user's
        // folder.
        QVERIFY(!QFile::exists(missing.output));
    }

    void aRunCountsOnlyWhenWholeAndSuccessful_data()
    {
        QTest::addColumn<QByteArray>("format"); // what the job asks for: "png", or "ppm"
        QTest::addColumn<QByteArray>("writes"); // "half" or "whole" a file, or "none"
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("failure");
        for (const QByteArray format : {"png", "ppm"}) {
            // Adds the row and already fills its first column, so the lines below give the
            // remaining four. Both formats run the same five cases, because a truncated PNG and a
            // truncated PPM are told apart from whole ones in different ways.
            const auto row = [&format](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", format.constData(), name) << format;
            };
            // With status 1 the reason is the tool's last line, even if the file it wrote is
            // whole. With status 0 there is no complaint to quote, so an unusable file is reported
            // as "no result".
            row("half a file, status 1") << QByteArray("half") << 1 << false << "giving up";
            row("a whole file, status 1") << QByteArray("whole") << 1 << false << "giving up";
            row("half a file, status 0") << QByteArray("half") << 0 << false << "no result";
            row("nothing, status 0") << QByteArray("none") << 0 << false << "no result";
            row("a whole file, status 0") << QByteArray("whole") << 0 << true << "";
        }
        // A PPM whose header counts more pixels than follow, by one byte.
        const QByteArray ppm = "P6\n2 2\n255\n" + QByteArray(11, '\x7f');
        QTest::newRow("ppm, one byte short, status 0")
            << QByteArray("ppm") << ppm << 0 << false << "no result";
        QTest::newRow("ppm, one byte over, status 0")
            << QByteArray("ppm") << ppm + "\0\0" << 0 << false << "no result";
        // The header asks for 2 x 2 pixels of 3 bytes. The eleven bytes and this one make the 12,
        // so the refusal of the short file is a matter of its length and not of how it was built.
        QTest::newRow("ppm, whole by hand, status 0")
            << QByteArray("ppm") << ppm + '\0' << 0 << true << "";
    }

    void aRunCountsOnlyWhenWholeAndSuccessful()
    {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, writes);
        QFETCH(int, status);
        QFETCH(bool, stored);
        QFETCH(QString, failure);
        QByteArray whole = readFile(m_input);
        if (format == "ppm") {
            QBuffer buffer(&whole);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(QImage(m_input).save(&buffer, "ppm"));
        }
        const QString sample = path(QStringLiteral("sample"));
        // "half" and "whole" are taken as words for parts of the real picture; anything else is
        // written as the file's bytes, which is how the hand-made PPMs get here.
        QVERIFY(writeFile(sample, writes == "half"    ? whole.left(whole.size() / 2)
                                  : writes == "whole" ? whole
                                                      : writes));
        // For "none" the script gets the shell's command that does nothing, so the tool ends
        // without having written a file.
        const QByteArray copy =
            writes == "none" ? QByteArray(":") : "cp '" + QFile::encodeName(sample) + "' \"$out\"";
        ConversionJob stand =
            job(m_input, path(QStringLiteral("out/result.") + QString::fromLatin1(format)));
        QDir().mkpath(path(QStringLiteral("out")));
        QFile::remove(stand.output); // of an earlier row
        // The empty loop runs through the arguments and leaves the last one in $out, the path the
        // tool is to write. This works for any effect, however many arguments it has.
        stand.toolFolder = standIn(QString::fromLatin1(QTest::currentDataTag()),
                                   "for out; do :; done\n" + copy + "\necho giving up\nexit " +
                                       QByteArray::number(status) + "\n");
        CommandLog log;
        ConversionResult result;
        QCOMPARE(convertImage(stand, log, &result), stored);
        QCOMPARE(result.failure, failure);
        QCOMPARE(QFile::exists(stand.output), stored);
        // The frame tells how the tool ended, whatever became of its file.
        const QString ending = status == 0 ? QStringLiteral("Processing completed successfully.\n")
                                           : QStringLiteral("Processing failed.\n");
        // An unusable file does not change the frame: status 0 still logs a success there, while
        // the failure goes into the result and the return value.
        QVERIFY(log.text().endsWith("giving up\n" + ending + Stars + "\n\n"));
        QCOMPARE(QDir(m_tempFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The tool colours its messages even into a pipe; the log and every
    // reason read without the codes, also when a read cuts one in two.
    void terminalCodesAreTakenOut_data()
    {
        QTest::addColumn<QStringList>("pieces"); // as the reads bring them
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList{"plain [text]\n"} << "plain [text]\n";
        // The test log has to drop the sequences and keep the brackets of ordinary text, which the
        // row before checks.
        QTest::newRow("colours") << QStringList{"\x1b[0;31;59m\x1b[1m*** Error ***\x1b[0;0;0m\n"}
                                 << "*** Error ***\n";
        // The first code is split after "[0;3", the next between the escape and its bracket, and
        // the last has an empty read in the middle. The log must remember an unfinished code
        // across calls, and an empty piece must not make it forget.
        QTest::newRow("cut inside a code")
            << QStringList{"a\x1b[0;3", "1mb\x1b", "[0mc\x1b", "", "[m"} << "abc";
        // An escape and a single letter form a whole code of two characters, so the "c" goes with
        // it although it arrives in the next piece.
        QTest::newRow("short form") << QStringList{"x\x1b", "cy"} << "xy";
        // A line end cannot finish a code. The lone escape is dropped and the line end kept, and
        // an escape as the very last character leaves no trace.
        QTest::newRow("stray escape") << QStringList{"a\x1b\nb\x1b"} << "a\nb";
    }

    void terminalCodesAreTakenOut()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, text);
        CommandLog log;
        for (const QString &piece : pieces)
            log.addOutput(piece);
        QCOMPARE(log.text(), text);
    }

    // A failed run's reason reads plainly: what ended it, never the raw
    // output of a crash, never terminal codes.
    void failureReasons_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("reason");
        // The script prints what a crashing program prints and then aborts itself. The printed
        // line is the last output, so the row shows that a signal takes precedence over it. The
        // limit of 0 keeps the abort from leaving a core file.
        QTest::newRow("aborted") << QByteArray("ulimit -c 0\n"
                                               "echo \"terminate called after throwing an "
                                               "instance of 'Magick::ErrorCoder'\"\n"
                                               "kill -ABRT $$\n")
                                 << "the tool stopped (signal 6, SIGABRT)";
        QTest::newRow("killed") << QByteArray("echo going\nkill -KILL $$\n")
                                << "the tool stopped (signal 9, SIGKILL)";
        // Here the tool ends by itself with status 1, so the reason is its last line, stripped of
        // the colour codes that the log takes out as well.
        QTest::newRow("coloured")
            << QByteArray("printf '[gmic]-0./ \\033[0;31;59m\\033[1m*** Error *** Unknown "
                          "command\\033[0;0;0m\\n'\nexit 1\n")
            << "[gmic]-0./ *** Error *** Unknown command";
    }

    void failureReasons()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        ConversionJob stand = job(m_input, path(QStringLiteral("reasons/") + tag + ".png"));
        // The prefix keeps these folders apart from those of logOfStandIns, which also has a row
        // named "killed".
        stand.toolFolder = standIn(QStringLiteral("reasons-") + tag, script);
        CommandLog log;
        ConversionResult result;
        QVERIFY(!convertImage(stand, log, &result));
        QCOMPARE(result.failure, reason);
        QVERIFY(!log.text().contains(QChar(0x1b)));
        // The log says it too, before its closing lines.
        QVERIFY2(log.text().endsWith(reason + "\nProcessing failed.\n" + Stars + "\n\n"),
                 qPrintable(log.text()));
    }

    void theLogKeepsTheLastMegabyteOfOutput()
    {
        // 3 MB of output, then a last line.
        const QString folder = standIn(
            QStringLiteral("talkative"),
            "head -c 3145728 /dev/zero | tr '\\0' 'x' | fold -w 1023\necho\necho the last line\n");
        // The script's lines are 1023 letters and a line end, 1024 bytes each, so 3 MB of letters
        // are three times what is kept and the front must be dropped.
        CommandLog log;
        log.addLine(QStringLiteral("the command"));
        QVERIFY(runCaptured(toolProgram(folder), makeToolCommand(Effect::Simple, 5, "in", "out"),
                            folder, log));
        // The command and the opening line have to survive although output after them is dropped,
        // so the limit applies to the tool's output alone and not to the text as a whole.
        const QString frameStart = QStringLiteral("the command\nCommencing processing...\n");
        const QString frameEnd =
            "the last line\nProcessing completed successfully.\n" + Stars + QStringLiteral("\n\n");
        QVERIFY(log.text().startsWith(frameStart));
        QVERIFY(log.text().endsWith(frameEnd));
        // "the last line" and its line end are 14 characters of output that frameEnd contains for
        // the check above, so they are counted back in. What remains between the fixed lines must
        // be exactly the maximum. Adding 0 makes a plain value of the constant, as QCOMPARE takes
        // its arguments by reference.
        QCOMPARE(log.text().size() - frameStart.size() - (frameEnd.size() - 14),
                 CommandLog::MaximumOutput + 0);
        QCOMPARE(log.lastOutputLine(), QStringLiteral("the last line"));
    }

    void aStaleResultIsNeverTakenForANewOne()
    {
        const QString stale = m_tempFolder + QStringLiteral("/kelpixel.png");
        QVERIFY(writeFile(stale, "stale result"));
        ConversionJob silent = job(m_input, path(QStringLiteral("silent.png")));
        silent.toolFolder = standIn(QStringLiteral("silent"), "exit 0\n");
        CommandLog log;
        QVERIFY(!convertImage(silent, log));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(!QFile::exists(silent.output));
    }

    void realTool_data()
    {
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("signature"); // empty: the tool makes nothing

        // The tool refuses a zero pixel size; the program reports nothing.
        QTest::newRow("Simple 0") << Effect::Simple << 0 << ".png" << QByteArray();
        QTest::newRow("Simple 5 png") << Effect::Simple << 5 << ".png" << QByteArray("\x89PNG");
        QTest::newRow("Simple 100 jpg")
            << Effect::Simple << 100 << ".jpg" << QByteArray("\xFF\xD8\xFF");
        // The extension is in capitals, so the choice of format must not depend on the case.
        QTest::newRow("Simple 5 bmp") << Effect::Simple << 5 << ".BMP" << QByteArray("BM");
        QTest::newRow("Quadtree 1 png") << Effect::Quadtree << 1 << ".png" << QByteArray("\x89PNG");
        QTest::newRow("Quadtree 5 jpeg")
            << Effect::Quadtree << 5 << ".jpeg" << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("Quadtree 100 bmp") << Effect::Quadtree << 100 << ".bmp" << QByteArray("BM");
    }

    void realTool()
    {
        QFETCH(Effect, effect);
        QFETCH(int, scale);
        QFETCH(QString, extension);
        QFETCH(QByteArray, signature);

        const QString output = path(QStringLiteral("real-") +
                                    QString::fromLatin1(QTest::currentDataTag()) + extension);
        CommandLog log;
        const bool stored = convertImage(job(m_input, output, effect, scale), log);
        QVERIFY(log.text().contains(QStringLiteral("Commencing processing...\n")));
        QVERIFY(!QFile::exists(m_tempFolder + QStringLiteral("/kelpixel.png")));
        // An empty signature marks the row where the tool refuses its arguments. Nothing may be
        // stored then, and the checks below have no file to look at.
        if (signature.isEmpty()) {
            QVERIFY(!stored);
            QVERIFY(!QFile::exists(output));
            return;
        }
        QVERIFY2(stored, qPrintable(log.text()));
        const QByteArray bytes = readFile(output);
        QVERIFY(bytes.startsWith(signature));
        // A JPEG is told by its first byte. Its components are counted from the bytes because a
        // reader converts the colours to RGB on loading and would hide a CMYK file.
        if (signature.startsWith('\xFF'))
            QCOMPARE(jpegComponents(bytes), 3); // RGB, never CMYK

        const QImage result(output);
        const QImage original(m_input);
        // The size must survive the effect. The comparison after it makes sure that the picture
        // was changed and not just copied through.
        QCOMPARE(result.size(), original.size());
        QVERIFY(result.convertToFormat(QImage::Format_RGB32) != original);
    }

    void formatsAndQuality_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("keepsAlpha");
        QTest::addColumn<double>("tolerance"); // mean difference from the tool's PNG

        // The two losses are chosen by the row's quality: 30 takes lowLoss and 95 takes highLoss.
        // Five formats, with and without alpha, at two qualities make 20 rows.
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
                // The 96 columns split into 16 clear ones, 32 half seen at alpha 128 and 48
                // opaque, so all three kinds of pixel pass through the encoders.
                for (int x = 0; x < picture.width() / 2; ++x)
                    picture.setPixel(x, y, qRgba(0, 0, 0, x < 16 ? 0 : 128));
            }
        }
        const QString input = path(QStringLiteral("formats-%1.png").arg(alpha));
        QVERIFY(picture.save(input));
        CommandLog log;
        const QString reference = path(QStringLiteral("formats-%1 reference.png").arg(alpha));
        // The reference is the tool's PNG of the same input, made by the first row that needs it.
        // It exists once with and once without alpha, as the name holds 0 or 1.
        if (!QFile::exists(reference))
            QVERIFY(convertImage(job(input, reference), log));

        ConversionJob conversion = job(input, path(QStringLiteral("formats.") + extension));
        conversion.quality = quality;
        ConversionResult result;
        QVERIFY2(convertImage(conversion, log, &result), qPrintable(log.text()));
        const QByteArray bytes = readFile(result.storedAs);
        // The bytes are in memory by now. Removing the file frees its name for the next row of the
        // same format, which would otherwise get a numbered one.
        QFile::remove(result.storedAs);
        QCOMPARE(formatOf(bytes), extension);
        const QImage stored = QImage::fromData(bytes);
        QCOMPARE(stored.size(), picture.size());
        const QImage expected(reference);
        // A format that can hold alpha may carry a channel that is opaque throughout, so both are
        // asked: transparency must be there exactly when the input had it and the format keeps it.
        QCOMPARE(stored.hasAlphaChannel() && !isOpaque(stored), alpha && keepsAlpha);
        // Formats without alpha are compared with the reference laid on white. This also fixes the
        // background: a picture flattened on black would be far off where the input is clear.
        const double apart =
            keepsAlpha ? alphaDistance(stored, expected) : distance(stored, onWhite(expected));
        QVERIFY2(apart <= tolerance, qPrintable(QString::number(apart)));
        if (extension == QStringLiteral("jpg") || extension == QStringLiteral("webp")) {
            // The quality is the encoder's: a lower one makes a smaller file.
            conversion.quality = quality == 30 ? 95 : 30;
            // Converts once more at the other quality and compares file sizes, which shows that
            // the setting reaches the encoder. A picture within the tolerance would not show that.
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
        // The number 0 stands for no profile, which works because Qt's named colour spaces start
        // at 1.
        const Source sources[] = {{"Display P3 JPEG", QColorSpace::DisplayP3, "jpg"},
                                  {"ROMM PNG", QColorSpace::ProPhotoRgb, "png"},
                                  {"sRGB JPEG", QColorSpace::SRgb, "jpg"},
                                  {"sRGB PNG", QColorSpace::SRgb, "png"},
                                  {"no profile PNG", 0, "png"}};
        for (const Source &source : sources) {
            for (const char *extension : {"png", "jpg", "webp", "tiff", "bmp"}) {
                // The lossy formats are allowed 10 and the others 1, which leaves room for
                // rounding when colours pass through a profile.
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
        // ImageMagick needs the target profile as a file. It is written once and shared by the
        // rows.
        if (!QFile::exists(srgb))
            writeFile(srgb, QColorSpace(QColorSpace::SRgb).iccProfile());
        // Patches of 16 pixels: the effect below leaves them as they are.
        QImage patches(8, 6, QImage::Format_RGB32);
        // The factors keep the values in range: the hue ends at 47 x 7 = 329, below 360, the
        // saturation goes down to 135 and the value to 105.
        for (int i = 0; i < 48; ++i)
            patches.setPixel(i % 8, i / 8,
                             QColor::fromHsv(i * 7, 255 - i % 3 * 60, 255 - i % 4 * 50).rgb());
        // Each pixel becomes a square of 16 x 16. The default scaling takes the nearest pixel, so
        // no mixed colours arise at the borders.
        patches = patches.scaled(128, 96);
        // This attaches the profile without converting the pixels. The same numbers thus mean
        // different colours in each space, and a profile lost on the way shows.
        if (space != 0)
            patches.setColorSpace(QColorSpace(QColorSpace::NamedColorSpace(space)));
        const QString input = path(QStringLiteral("profiled %1.%2").arg(space).arg(sourceFormat));
        if (!QFile::exists(input)) {
            // A JPEG without chroma subsampling: decoders then agree on
            // its pixels.
            const QString png = path(QStringLiteral("profiled %1.png").arg(space));
            // Drawn as PNG first, since that carries the profile into ImageMagick. For the PNG
            // sources this file is the input itself, and the sRGB PNG rows find the one that the
            // sRGB JPEG rows made.
            QVERIFY(patches.save(png));
            if (input != png)
                QVERIFY(magick({png, "-sampling-factor", "1x1", "-quality", "100", input}));
        }
        // Checks the test's own input: had the profile been lost here, the comparisons below would
        // prove nothing.
        QCOMPARE(QImage(input).colorSpace().isValid(), space != 0);

        CommandLog log;
        ConversionResult result;
        QVERIFY2(convertImage(
                     job(input, path(QStringLiteral("profiled.") + extension), Effect::Simple, 50),
                     log, &result),
                 qPrintable(log.text()));
        // Runs also when a check fails and leaves the function early, so one failing row does not
        // push the next one of the same format to a numbered name.
        const auto removeResult = qScopeGuard([&] { QFile::remove(result.storedAs); });
        // A format that holds a profile gets the source's, BMP sRGB pixels.
        const QImage stored(result.storedAs);
        // BMP is the exception: its pixels are converted to sRGB instead and it carries no
        // profile. The last comparison, of colours as shown, still applies to it.
        QCOMPARE(stored.colorSpace().isValid(), space != 0 && extension != QStringLiteral("bmp"));
        if (stored.colorSpace().isValid())
            QCOMPARE(stored.colorSpace(), QImage(input).colorSpace());

        const QByteArray shownSource = displayedPixels(input, srgb);
        const QByteArray shownResult = displayedPixels(result.storedAs, srgb);
        // 128 x 96 pixels of three samples are 36864 bytes. This also catches a failed ImageMagick
        // run, which gives an empty array, before rootMeanSquare walks both arrays by one index.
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
                // The option has its effect in all formats here but BMP, where the entries must be
                // missing even when they were asked for.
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
        // The texts serve twice: behind "-Mset " they write the entries into the source, and as
        // they stand they are looked up in what exifEntries reads back.
        const QStringList taken = {
            QStringLiteral("Exif.Image.Make Maker"), QStringLiteral("Exif.Image.Model Model 7"),
            QStringLiteral("Exif.Image.Copyright Jo Doe"),
            QStringLiteral("Exif.Photo.DateTimeOriginal 2024:05:06 07:08:09"),
            QStringLiteral("Exif.Photo.OffsetTimeOriginal +02:00")};
        if (!QFile::exists(input)) {
            QVERIFY(QDir().mkpath(path(QStringLiteral("camera"))));
            QVERIFY(photoLike(96, 64).save(input, "jpeg", 90));
            // The name is fixed by exiv2, which takes the thumbnail for photo.jpg from a file
            // called photo-thumb.jpg beside it. It shows a smaller picture of its own.
            QVERIFY(photoLike(24, 16, 7).save(path(QStringLiteral("camera/photo-thumb.jpg")),
                                              "jpeg", 90));
            QStringList arguments;
            for (const QString &entry : taken)
                arguments << QStringLiteral("-Mset ") + entry;
            arguments << QStringLiteral("-Mset Exif.GPSInfo.GPSLatitudeRef N")
                      << QStringLiteral("-Mset Exif.GPSInfo.GPSLatitude 4/1 15/1 33/1") << input;
            QVERIFY(runExiv2(arguments));
            QVERIFY(runExiv2({QStringLiteral("-it"), input})); // photo-thumb.jpg
            // The source must really hold a place and a thumbnail, or their absence in the result
            // would say nothing. The blank at the end of the first filter keeps GPSLatitudeRef
            // from being counted too.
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
        // Comparing with kept works both ways: the entries have to be there when wanted and
        // supported, and gone in the other rows.
        for (const QString &entry : taken)
            QVERIFY2(entries.contains(entry) == kept, qPrintable(entry));
        // Place and thumbnail are refused in all rows, with the option or without it.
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
        // The tolerance is in steps of alpha. Even for WebP it is 0, so alpha has to be stored
        // without loss there; TIFF may be one step off from its rounding.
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
                // The distance from the centre at (60, 45) decides: (60, 45) stays opaque, (95,
                // 45) at 35 is half seen, and the corner at 75 is clear. The half seen ring keeps
                // the photo's colours and changes just its alpha.
                const double r = std::hypot(x - 60, y - 45);
                if (r > 40)
                    sticker.setPixel(x, y, qRgba(0, 0, 0, 0));
                else if (r > 32)
                    sticker.setPixel(x, y, (sticker.pixel(x, y) & 0xFFFFFF) | 0x80000000);
            }
        }
        // The palette's entries carry alpha themselves, which is a different way of storing
        // transparency in a PNG than a fourth channel.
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
            // The plain command gets a PNG of what viewers see, so the reference colours do not
            // suffer from the tool's own reading of WebP, AVIF or HEIC.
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
        // Shared by the rows, so the old one goes first; a run that wrote nothing then gives a
        // null picture and no stale match.
        QFile::remove(plain);
        CommandLog plainLog;
        // Runs the tool's command by itself, without convertImage and what it does for
        // transparency around it. That is why just the opaque pixels are compared below.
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
        // The largest difference counts here, not the mean, so one wrong pixel is enough to fail.
        // WebP is encoded with loss and may be 40 off; the others must be exact.
        QVERIFY2(largest <= (extension == QStringLiteral("webp") ? 40 : 0),
                 qPrintable(QString::number(largest)));
    }

    // Pictures the tool would misread or Qt's default guard would refuse,
    // from the list's inspection through the real tool to the stored file.
    void picturesThroughTheTool_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QSize>("size"); // as viewers show it

        // Three outputs for each picture, because a PNG can be the tool's own file while the JPEG
        // and BMP are encoded from it.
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

        // The answer holds either a size or an error text. The text has to be ruled out first,
        // since asking for the missing alternative would throw.
        const auto listed = imagelist::decodeImageSize(input);
        if (const QString *error = std::get_if<QString>(&listed))
            QFAIL(qPrintable(*error));
        QCOMPARE(std::get<QSize>(listed), size);

        // A folder for each row, so the listing below shows this conversion's files and no others.
        const QString folder = path(QStringLiteral("through/") + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(folder));
        const QString output = folder + QStringLiteral("/result") + extension;
        CommandLog log;
        QVERIFY2(convertImage(job(input, output, effect, 5), log), qPrintable(log.text()));
        // One file under the usual name, nothing left in the private folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"result" + extension});
        QCOMPARE(privateFolderEntries(), QStringList());
        // A tool that reads several frames numbers its files, as in "_000000". No such name may
        // appear in the log, so one picture was handed over.
        QVERIFY(!log.text().contains(QStringLiteral("000000")));

        const QImage result(output);
        QCOMPARE(result.size(), size);
        QVERIFY(!result.hasAlphaChannel() || isOpaque(result));
        const QPoint middle(size.width() / 2, size.height() / 2);
        if (picture.startsWith(QStringLiteral("anim")) ||
            picture.startsWith(QStringLiteral("pages"))) {
            QVERIFY(isNear(result.pixelColor(middle), Qt::red)); // the first frame
        } else if (picture == QStringLiteral("cmyk.jpg")) {
            // Compared with what Qt makes of the CMYK file, because the picture the user saw in
            // the list is the measure and not the colour it was drawn in.
            const QColor expected = QImage(input).pixelColor(middle);
            QVERIFY2(isNear(result.pixelColor(middle), expected),
                     qPrintable(result.pixelColor(middle).name() + u' ' + expected.name()));
        } else if (picture.startsWith(QStringLiteral("turned"))) {
            // Stored with red on the left, blue on the right; upright it
            // has red on top, or at the bottom when turned the other way.
            const bool redOnTop = !picture.contains(u'8');
            // Upright the picture is 60 high with the colours meeting at 30. Samples 5 from either
            // edge stay well clear of the border, where a JPEG may smear.
            const int top = 5;
            const int bottom = size.height() - 5;
            QVERIFY(isNear(result.pixelColor(size.width() / 2, redOnTop ? top : bottom), Qt::red));
            QVERIFY(isNear(result.pixelColor(size.width() / 2, redOnTop ? bottom : top), Qt::blue));
            if (!picture.endsWith(QStringLiteral(".jpg")))
                QVERIFY(isShownThroughTheTool(result, viewed(input), extension));
        } else if (picture == QStringLiteral("cut.gif")) {
            // The reference is the list's own reading of the damaged file, so the result shows the
            // same part of it as the list.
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

        // The columns separate how much of the picture a file holds from whether it is listed as
        // damaged: a cut run counts as a legal way to leave the rest blank, pixels cut short as
        // damage.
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
        // The name of the OS/2 layout holds a slash, which would point into a folder that does not
        // exist.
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
        // Cut files lack rows at the top, at most ten of 48, so the comparison takes the lower 24:
        // the rectangle starts at row 24. Whole files are compared from row 0.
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
        // Measured against the list's reading and not against the drawing, so blank rows of a cut
        // file have to come out the same way in the result.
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
        // Bytes behind the end of a JPEG are no damage: the file must not be marked, nor copied
        // for the tool.
        QTest::newRow("JPEG with data after its end")
            << "trailer.jpg" << jpeg.data() + QByteArray(100, '\0');
        QTest::newRow("24-bit BMP") << "plain.bmp" << bmp24.data();
        // The counterpart of the short palette above: with all 256 entries present and
        // uncompressed rows the same kind of BMP is passed on untouched.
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
        // The first check says that the tool gets the user's file, the second that no temporary
        // file was written which would have to be removed later.
        QCOMPARE(input.path, file);
        QCOMPARE(input.made, QString());
        const auto facts = imagelist::inspectImage(file);
        QVERIFY(std::holds_alternative<imagelist::ImageFacts>(facts));
        QCOMPARE(imagelist::pictureWarning(std::get<imagelist::ImageFacts>(facts)), QString());
    }

    void aPngIsTheToolsFileByteForByte()
    {
        const QString output = path(QStringLiteral("exact.png"));
        CommandLog log;
        QVERIFY(convertImage(job(m_input, output, Effect::Simple, 7), log));
        const QString reference = path(QStringLiteral("reference.png"));
        QProcess direct;
        direct.setStandardOutputFile(QProcess::nullDevice());
        direct.setStandardErrorFile(QProcess::nullDevice());
        // The same arguments as in the conversion, given directly. Equal bytes, and not just equal
        // pixels, show that the tool's PNG is moved into place and not decoded and written again.
        direct.start(QStringLiteral(GMIC_EXECUTABLE), {m_input, "pixelize", "7", "-o", reference});
        QVERIFY(direct.waitForFinished(-1));
        QCOMPARE(readFile(output), readFile(reference));
    }

    void hostileNames_data()
    {
        QTest::addColumn<QString>("name");
        // The names hold characters that mean something to a shell, to the tool's own language or
        // to its options. Those with "touch planted" would leave a file of that name if a shell
        // ran them.
        QTest::newRow("blanks") << "my holiday photo.png";
        QTest::newRow("double quote") << "say \"cheese\".png";
        QTest::newRow("command substitution") << "$(touch planted).png";
        QTest::newRow("backticks") << "`touch planted`.png";
        QTest::newRow("semicolon") << "a;touch planted;.png";
        QTest::newRow("leading dash") << "-o.png";
        QTest::newRow("braces") << "{1+1}.png";
        QTest::newRow("variable") << "$HOME ${x} @{0}.png";
        QTest::newRow("commas") << "a,b,,c.png";
        QTest::newRow("non-ASCII") << "Ünïcødé 写真.png";
        QTest::newRow("capital extension") << "LOUD.PNG";
    }

    void hostileNames()
    {
        QFETCH(QString, name);
        const QString folder = path(QStringLiteral("hostile"));
        QDir().mkpath(folder);
        const QString input = folder + u'/' + name;
        QVERIFY(QFile::copy(m_input, input));
        // The name is used on the output side as well, with a second extension: "LOUD.PNG" gives
        // "out LOUD.PNG.png".
        const QString output = folder + QStringLiteral("/out ") + name + QStringLiteral(".png");

        CommandLog log;
        QVERIFY2(convertImage(job(input, output), log), qPrintable(log.text()));
        QCOMPARE(QImage(output).size(), QSize(97, 61));
        QVERIFY(readFile(input) == readFile(m_input)); // the input is untouched
        // Nothing but the tool ran: no planted file anywhere it could land.
        for (const QString &where : {folder, m_toolFolder, m_tempFolder, QDir::currentPath()})
            QVERIFY(!QFile::exists(where + QStringLiteral("/planted")));
        QCOMPARE(
            QDir(m_tempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }

    // A name taken after the batch chose it (by a file, a folder or a
    // dangling link) sends the result to the next free name, or, when taken
    // names are skipped, nowhere.
    void aNameTakenMeanwhileIsNeverReplaced_data()
    {
        QTest::addColumn<QString>("occupant");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("skips");
        QTest::newRow("file, png") << "file"
                                   << ".png" << false;
        QTest::newRow("folder, png") << "folder"
                                     << ".png" << false;
        QTest::newRow("dangling link, jpg") << "dangling"
                                            << ".jpg" << false;
        // The tool's PNG moved, and a JPEG written.
        QTest::newRow("file, png, skipped") << "file"
                                            << ".png" << true;
        QTest::newRow("dangling link, jpg, skipped") << "dangling"
                                                     << ".jpg" << true;
    }

    void aNameTakenMeanwhileIsNeverReplaced()
    {
        QFETCH(QString, occupant);
        QFETCH(QString, extension);
        QFETCH(bool, skips);
        QTemporaryDir dir;
        // The job is handed a name that is already occupied, which is what a conversion finds when
        // the name was free at the time the batch chose it.
        const QString output = dir.filePath(QStringLiteral("taken") + extension);
        if (occupant == QStringLiteral("file"))
            QVERIFY(writeFile(output, "the user's own file"));
        else if (occupant == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(output));
        else
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), output));
        CommandLog log;
        ConversionResult result;
        ConversionJob taken = job(m_input, output);
        taken.takenNames = skips ? TakenNames::Skip : TakenNames::AddNumber;
        const bool stored = convertImage(taken, log, &result);
        // Skipping is not a plain failure: the result carries its own flag, and the reason names
        // the file. The listing must show the occupant alone, with no half-written file beside it;
        // the System flag makes it include a dangling link.
        if (skips) {
            QVERIFY(!stored);
            QVERIFY(result.skipped);
            QCOMPARE(result.failure, "skipped: the destination already holds taken" + extension);
            QCOMPARE(QDir(dir.path())
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                    QDir::System),
                     QStringList{"taken" + extension});
        } else {
            QVERIFY2(stored, qPrintable(log.text()));
            QCOMPARE(result.storedAs, dir.filePath(QStringLiteral("taken (2)") + extension));
            QCOMPARE(QImage(result.storedAs).size(), QSize(97, 61));
        }
        if (occupant == QStringLiteral("file"))
            QCOMPARE(readFile(output), QByteArray("the user's own file"));
        // Writing through the dangling link would create the file it points to, so its absence
        // shows that the link was not followed.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone"))));
        QCOMPARE(privateFolderEntries(), QStringList());
    }

    // Frame files of a tool that read several frames, and a result that
    // could not be stored, go at once.
    void nothingOfARunStaysBehind()
    {
        ConversionJob frames = job(m_input, path(QStringLiteral("frames.png")));
        // $5 is the path the tool should write. Without its extension it gives names such as
        // kelpixel_000000.png, as the tool makes for several frames. The script ends with status
        // 0, yet the expected file is missing, so the run fails and both files must go.
        frames.toolFolder = standIn(QStringLiteral("frames"),
                                    "base=\"${5%.png}\"; echo x > \"${base}_000000.png\"; "
                                    "echo x > \"${base}_000001.png\"\n");
        CommandLog log;
        QVERIFY(!convertImage(frames, log));
        QCOMPARE(privateFolderEntries(), QStringList());

        // A JPEG has to be encoded from the tool's PNG. That file is there but holds no picture,
        // so the failure comes after the run, at a later step than above.
        ConversionJob broken = job(m_input, path(QStringLiteral("broken.jpg")));
        broken.toolFolder = standIn(QStringLiteral("broken"), "echo 'no picture' > \"$5\"\n");
        QVERIFY(!convertImage(broken, log));
        QVERIFY(!QFile::exists(broken.output));
        QCOMPARE(privateFolderEntries(), QStringList());
    }

    void aDecompressionBombNeverReachesTheTool()
    {
        const QString bomb = path(QStringLiteral("bomb.png"));
        // At 4 bytes a pixel 60000 x 60000 would take 14.4 billion bytes decoded. The size stands
        // in the file's header, so it can be refused from there.
        QVERIFY(writeFile(bomb, pngBomb(60000, 60000)));
        ConversionJob watched = job(bomb, path(QStringLiteral("bomb out.png")));
        watched.toolFolder =
            standIn(QStringLiteral("watched"), "touch \"$(dirname \"$0\")/ran\"\n");
        CommandLog log;
        QVERIFY(!convertImage(watched, log));
        QVERIFY2(log.text().contains(QStringLiteral("60000 x 60000")), qPrintable(log.text()));
        QVERIFY(!QFile::exists(watched.toolFolder + QStringLiteral("/ran")));
        QVERIFY(!QFile::exists(watched.output));
        // The bound is 1 GiB, far below the decoded size, so the picture cannot have been unpacked
        // in this process.
        QVERIFY(peakMemory() < (qint64(1) << 30));
    }

    void placingFiles()
    {
        const QString source = path(QStringLiteral("source"));
        const QString target = path(QStringLiteral("target"));
        QVERIFY(writeFile(source, "new"));
        QVERIFY(writeFile(target, "old"));
        // A taken name must be told apart from other failures, because the callers react to it
        // with the next number or a skip. A missing folder, checked below, gives Failed instead.
        QCOMPARE(moveWithoutReplacing(source, target), PlaceResult::NameTaken);
        QCOMPARE(writeNewFile(target, "new"), PlaceResult::NameTaken);
        QCOMPARE(readFile(target), QByteArray("old"));
        QCOMPARE(writeNewFile(path(QStringLiteral("no folder/x")), "new"), PlaceResult::Failed);

        // Across file systems the move copies, and still replaces nothing.
        QTemporaryDir shm(QStringLiteral("/dev/shm/tessaloom-test-XXXXXX"));
        // Files cannot be renamed from one file system to another, so the move needs a second path
        // through the code. The device numbers tell whether the two folders really differ; if not,
        // the rest is skipped.
        struct stat a, b;
        if (!shm.isValid() || ::stat(QFile::encodeName(shm.path()).constData(), &a) != 0 ||
            ::stat(QFile::encodeName(m_dir.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
            QSKIP("no second file system to move across");
        const QString far = shm.filePath(QStringLiteral("far"));
        QVERIFY(writeFile(far, QByteArray(300000, 'x')));
        // The refused move must leave its source alone, or the result would be lost in both
        // places. Only the move that succeeds removes it.
        QCOMPARE(moveWithoutReplacing(far, target), PlaceResult::NameTaken);
        QVERIFY(QFile::exists(far));
        const QString moved = path(QStringLiteral("moved"));
        QCOMPARE(moveWithoutReplacing(far, moved), PlaceResult::Placed);
        QVERIFY(!QFile::exists(far));
        QCOMPARE(readFile(moved), QByteArray(300000, 'x'));
    }

    void uniqueNames_data()
    {
        // files; folders when ending in "/", dangling links in "@", names
        // held for a conversion still running (nothing on disk) in "!"
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");

        QTest::newRow("free") << QStringList() << "photo.png"
                              << "photo.png";
        QTest::newRow("taken") << QStringList{"photo.png"} << "photo.png"
                               << "photo (2).png";
        QTest::newRow("two taken") << QStringList{"photo.png", "photo (2).png"} << "photo.png"
                                   << "photo (3).png";
        // The search starts at 2 and takes the first gap. It does not go on from the highest
        // number in the folder.
        QTest::newRow("gap") << QStringList{"photo.png", "photo (3).png"} << "photo.png"
                             << "photo (2).png";
        // A number already in the name is treated as plain text. It is not counted up, so the new
        // one is added behind it.
        QTest::newRow("numbered given") << QStringList{"photo (2).png"} << "photo (2).png"
                                        << "photo (2) (2).png";
        // The number goes before the last dot, so of "a.tar.gz" just ".gz" counts as the
        // extension.
        QTest::newRow("several dots") << QStringList{"a.tar.gz"} << "a.tar.gz"
                                      << "a.tar (2).gz";
        QTest::newRow("no extension") << QStringList{"README"} << "README"
                                      << "README (2)";
        // The dot is looked for in the file name alone. Searched in the whole path, the number
        // would land in the folder's name.
        QTest::newRow("dot in folder only") << QStringList{"dir.d/file"} << "dir.d/file"
                                            << "dir.d/file (2)";
        // The last dot is the first character here, so the part before it is empty and the number
        // comes first, with its blank.
        QTest::newRow("hidden file") << QStringList{".profile"} << ".profile"
                                     << " (2).profile";
        // Nothing can be stored where a folder or a link lies.
        QTest::newRow("folder") << QStringList{"photo.png/"} << "photo.png"
                                << "photo (2).png";
        QTest::newRow("dangling link") << QStringList{"photo.png@"} << "photo.png"
                                       << "photo (2).png";
        QTest::newRow("held") << QStringList{"photo.png!"} << "photo.png"
                              << "photo (2).png";
        // Files on disk and held names count alike: "photo.png" is on disk, 2 and 4 are held, and
        // 3 is the first that is in neither.
        QTest::newRow("held and taken")
            << QStringList{"photo.png", "photo (2).png!", "photo (4).png!"} << "photo.png"
            << "photo (3).png";
    }

    void uniqueNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QSet<QString> held;
        for (const QString &name : existing) {
            if (name.endsWith(u'!')) {
                held.insert(dir.filePath(name.chopped(1)));
            } else if (name.endsWith(u'/')) {
                QVERIFY(QDir(dir.path()).mkpath(name));
            } else if (name.endsWith(u'@')) {
                QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")),
                                    dir.filePath(name.chopped(1))));
            } else {
                // One row has its file in a subfolder, which has to exist before the file is
                // written. For the others the path is "." and nothing changes.
                QDir(dir.path()).mkpath(QFileInfo(name).path());
                QVERIFY(writeFile(dir.filePath(name), "x"));
            }
        }
        QCOMPARE(uniqueFileName(dir.filePath(given), held), dir.filePath(expected));
    }

    void storingUnderAFreeName_data()
    {
        QTest::addColumn<QString>("occupant"); // what lies at the wanted name
        QTest::newRow("nothing") << "";
        QTest::newRow("file") << "file";
        QTest::newRow("folder") << "folder";
        QTest::newRow("dangling link") << "dangling";
    }

    void storingUnderAFreeName()
    {
        QFETCH(QString, occupant);
        QTemporaryDir dir;
        const QString wanted = dir.filePath(QStringLiteral("name.png"));
        if (occupant == QStringLiteral("file"))
            QVERIFY(writeFile(wanted, "the user's own"));
        else if (occupant == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(wanted));
        else if (occupant == QStringLiteral("dangling"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.png")), wanted));
        // All three kinds of occupant lead to the same answer, the next number.
        const QString expected =
            occupant.isEmpty() ? wanted : dir.filePath(QStringLiteral("name (2).png"));

        const QString source = dir.filePath(QStringLiteral("result"));
        QVERIFY(writeFile(source, "moved"));
        QCOMPARE(moveToFreeName(source, wanted), expected);
        QCOMPARE(readFile(expected), QByteArray("moved"));
        QVERIFY(!QFile::exists(source));

        // The move above has taken a name by now, so this write finds one more occupied: 2 if the
        // wanted name was free at first, otherwise 3.
        const QString written = writeToFreeName("written", wanted);
        QCOMPARE(written,
                 dir.filePath(QStringLiteral("name (%1).png").arg(occupant.isEmpty() ? 2 : 3)));
        QCOMPARE(readFile(written), QByteArray("written"));
        if (occupant == QStringLiteral("file"))
            QCOMPARE(readFile(wanted), QByteArray("the user's own"));
        else if (occupant == QStringLiteral("dangling"))
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone.png"))));

        // Failures other than a taken name give an empty string. They must end the search, as
        // trying higher numbers would not help with a missing source or folder.
        QCOMPARE(moveToFreeName(dir.filePath(QStringLiteral("missing")), wanted), QString());
        QCOMPARE(writeToFreeName("x", dir.filePath(QStringLiteral("no folder/name.png"))),
                 QString());
    }

    void typedDestinations_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tilde and folder") << "~/out"
                                          << "/home/u/out";
        QTest::newRow("tilde alone") << "~"
                                     << "/home/u";
        QTest::newRow("relative") << "out"
                                  << "/home/u/out";
        // Joined to the home folder and then cleaned: the ".", the "a/.." and the last slash fall
        // away.
        QTest::newRow("relative with dots") << "./a/../out/"
                                            << "/home/u/out";
        QTest::newRow("absolute") << "/data/out/"
                                  << "/data/out";
        QTest::newRow("tilde inside a name") << "/data/~/out"
                                             << "/data/~/out";
        // A tilde stands for the home folder just when it is alone or followed by a slash. Shells
        // read "~out" as another user's home; here it is an ordinary name.
        QTest::newRow("tilde and a name") << "~out"
                                          << "/home/u/~out";
        QTest::newRow("empty") << ""
                               << "";
    }

    void typedDestinations()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(resolveDestination(typed, QStringLiteral("/home/u")), expected);
        // Without a second argument the real home folder applies. One row is enough to check that
        // default.
        if (typed == QStringLiteral("~/out"))
            QCOMPARE(resolveDestination(typed), QDir::homePath() + QStringLiteral("/out"));
    }

    // What the window and the command line take as a typed destination
    // before a batch: a full path or one from home, never a relative one.
    void destinationsABatchTakes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder"); // none: refused
        QTest::newRow("tilde and folder") << "~/out"
                                          << "/home/u/out";
        QTest::newRow("tilde alone") << "~"
                                     << "/home/u";
        QTest::newRow("absolute with dots") << "/data/./a/../out/"
                                            << "/data/out";
        // Relative paths are refused here, while resolveDestination above places them in the home
        // folder. A letter typed by mistake thus does not become a new folder.
        QTest::newRow("a stray letter") << "c"
                                        << "";
        QTest::newRow("relative with dot") << "./out"
                                           << "";
        QTest::newRow("tilde and a name") << "~out"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void destinationsABatchTakes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        const BatchFolders::Typed taken =
            BatchFolders::typedDestination(typed, QStringLiteral("/home/u"));
        QCOMPARE(taken.folder, folder);
        // Exactly one of the two is filled: a folder without a refusal, or a refusal without a
        // folder.
        QCOMPARE(taken.refusal.isEmpty(), !folder.isEmpty());
    }

    // Destinations typed as on a desktop land in the home folder, never
    // beside the program or wherever it was started.
    void aBatchTakesTypedDestinationsFromHome()
    {
        QTemporaryDir home;
        const QByteArray before = qgetenv("HOME");
        // Home is moved to an empty folder, so the files do not land in the real one. The guard
        // below puts the old value back even when a check fails.
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto restore = qScopeGuard([&before] { qputenv("HOME", before); });
        const QString startedIn = QDir::currentPath();

        // The first two mean the same folder, so the second picture becomes "input (2).png" there.
        // The third goes into the home folder itself, where the name is still free.
        QStringList destinations = {"~/out", "out", "~"};
        Batch batch;
        QSignalSpy finished(&batch, &Batch::finished);
        // The batch asks this function for its next picture, and an empty answer says there are
        // none left. The list is captured by reference and has to outlive the run, which the wait
        // below sees to.
        batch.start(m_toolFolder, m_tempFolder, [&]() -> std::optional<BatchImage> {
            if (destinations.isEmpty())
                return std::nullopt;
            return BatchImage{platform::FileName(m_input), destinations.takeFirst(), "PNG",
                              Effect::Simple, 5};
        });
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).toInt(), 3);
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("out/input.png"))));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("out/input (2).png"))));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("input.png"))));
        QVERIFY(!QFileInfo::exists(startedIn + QStringLiteral("/~")));
        QVERIFY(!QFileInfo::exists(startedIn + QStringLiteral("/out")));
    }

    // Images that become ready later than their turn: an empty answer
    // waits while more are to come, the batch takes each once told, and it
    // ends only when the list is closed; stopped while waiting, it ends.
    void aBatchWaitsForImagesToCome()
    {
        QTemporaryDir out;
        Batch batch;
        batch.setParallel(2);
        batch.setMoreToCome(true);
        QSignalSpy started(&batch, &Batch::imageStarted);
        QSignalSpy finished(&batch, &Batch::finished);
        int ready = 0;
        int asked = 0;
        batch.start(m_toolFolder, m_tempFolder, [&]() -> std::optional<BatchImage> {
            ++asked;
            if (ready == 0)
                return std::nullopt;
            --ready;
            return BatchImage{platform::FileName(m_input), out.path(), "PNG", Effect::Simple, 5};
        });
        // The first question may come later than start, so the event loop is run until it does.
        // The count proves that the empty answer was given and taken as "not yet".
        QTRY_VERIFY(asked > 0);
        QVERIFY(started.isEmpty());
        ready = 1;
        batch.imagesReady();
        // Checked without running the event loop in between, so imagesReady has to ask and start
        // within the call.
        QCOMPARE(started.size(), 1);
        // Made after the picture was started but before the event loop runs again, so the end of
        // the conversion cannot slip past it.
        QSignalSpy imageDone(&batch, &Batch::imageFinished);
        QVERIFY(imageDone.wait(60000));
        QVERIFY(batch.isRunning()); // idle, waiting for the next
        QVERIFY(finished.isEmpty());
        // The picture must be ready before the list is closed, since closing it makes the batch
        // ask a last time. In the other order it would be answered with nothing and end after one.
        ready = 1;
        batch.setMoreToCome(false); // asks once more, then ends
        QVERIFY(finished.wait(60000));
        QCOMPARE(started.size(), 2);
        QCOMPARE(finished.first().at(0).toInt(), 2);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 2);

        finished.clear();
        batch.setMoreToCome(true);
        batch.start(m_toolFolder, m_tempFolder, [] { return std::optional<BatchImage>(); });
        batch.stop();
        // The wait counts signals that arrive during it, so the end must be reported through the
        // event loop and not from within stop. The same batch object is used for a second run
        // here.
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(2).toBool(), true); // stopped
        QCOMPARE(finished.first().at(0).toInt(), 0);
    }

    void privateFolder()
    {
        QTemporaryDir base;
        // Declared outside the block so that the path can still be checked once the folder object
        // is gone.
        QString made;
        {
            const PrivateFolder folder(base.path());
            QVERIFY(folder.isValid());
            made = folder.path();
            QCOMPARE(QFileInfo(made).path(), base.path());
            QVERIFY(QFileInfo(made).fileName().startsWith(QStringLiteral("tessaloom-")));
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
            // The mask keeps the permission bits and the special ones beside them, so the check
            // demands access for the owner alone and no other bit set.
            QCOMPARE(st.st_mode & 07777, mode_t(0700));
            QVERIFY(writeFile(made + QStringLiteral("/kelpixel.png"), "left in it"));
            // A living instance's folder is never taken, also not by itself.
            QCOMPARE(PrivateFolder::removeLeftovers(base.path()), 0);
            QVERIFY(QFileInfo(made).isDir());
        }
        // The folder was not empty, so the destructor has to remove what is in it as well.
        QVERIFY(!QFileInfo::exists(made));
        QVERIFY(!PrivateFolder(base.filePath(QStringLiteral("missing"))).isValid());
    }

    // Folders of instances that ended without cleaning up (killed, power
    // lost) go at the next start; those of running instances stay.
    void leftoversOfEndedInstances()
    {
        QTemporaryDir base;
        const auto instance = [&base](pid_t *pid) -> QString {
            int channel[2];
            if (::pipe(channel) != 0)
                return {};
            *pid = ::fork();
            // The child makes the folder, sends its path through the pipe and sleeps, which keeps
            // its folder in use. It ends by _exit, which runs no destructors and none of the
            // test's own exit handlers copied by the fork.
            if (*pid == 0) {
                ::close(channel[0]);
                const PrivateFolder folder(base.path());
                const QByteArray path = QFile::encodeName(folder.path()) + '\n';
                if (::write(channel[1], path.constData(), size_t(path.size())) < 0)
                    ::_exit(1);
                ::pause(); // until killed
                ::_exit(0);
            }
            ::close(channel[1]);
            QByteArray path;
            char c;
            // The child keeps its end of the pipe open, so the end of the path has to be told by
            // the line end; waiting for the end of the data would block.
            while (::read(channel[0], &c, 1) == 1 && c != '\n')
                path += c;
            ::close(channel[0]);
            return QFile::decodeName(path);
        };
        pid_t killed = 0, running = 0;
        const QString left = instance(&killed);
        const QString kept = instance(&running);
        const auto stopRunning = qScopeGuard([running] {
            ::kill(running, SIGKILL);
            ::waitpid(running, nullptr, 0);
        });
        QVERIFY(!left.isEmpty() && QFileInfo(left).isDir());
        QVERIFY(!kept.isEmpty() && QFileInfo(kept).isDir());
        QVERIFY(writeFile(left + QStringLiteral("/kelpixel.png"), "left behind"));
        // SIGKILL cannot be caught, so the child has no chance to clean up. Waiting for it
        // matters: kill merely sends the signal, and the folder counts as left behind once the
        // process is gone.
        QCOMPARE(::kill(killed, SIGKILL), 0);
        QCOMPARE(::waitpid(killed, nullptr, 0), killed);

        // Not ours to touch: another program's folder of the same pattern
        // without our mark, and a plain file.
        const QString foreign = base.filePath(QStringLiteral("tessaloom-foreign"));
        QVERIFY(QDir().mkpath(foreign));
        QVERIFY(writeFile(base.filePath(QStringLiteral("tessaloom-file")), "x"));

        // Of the four entries that match the pattern, one goes. The running child's folder, the
        // unmarked one and the plain file stay.
        QCOMPARE(PrivateFolder::removeLeftovers(base.path()), 1);
        QVERIFY(!QFileInfo::exists(left));
        QVERIFY(QFileInfo(kept).isDir());
        QVERIFY(QFileInfo(foreign).isDir());
        QVERIFY(QFileInfo::exists(base.filePath(QStringLiteral("tessaloom-file"))));
    }

    void aTemporaryFolderTheToolWouldMisread()
    {
        // Commas, braces, a dollar sign and quotes mean something to the tool inside a path, and
        // the path of its own output would contain them.
        QTemporaryDir scratch(QStringLiteral("/tmp/a,b{1}$c \"d\"-XXXXXX"));
        QVERIFY(scratch.isValid());
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(scratch.path()));
        // An unset variable and an empty one are different things, and a null value marks the
        // first. Setting it to an empty text would not restore the state before.
        const auto restore = qScopeGuard([&before] {
            if (before.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", before);
        });
        // Makes sure that Qt really follows the changed variable; otherwise the next check would
        // pass without testing anything.
        QCOMPARE(QDir::tempPath(), scratch.path());
        QVERIFY(PrivateFolder::defaultBase() != scratch.path());

        const PrivateFolder folder;
        QVERIFY(folder.isValid());
        // Without an argument the folder is made in the default base, which must have turned away
        // from the odd path to one the tool reads plainly. The conversion below proves it in use.
        QVERIFY(isPlainForTool(folder.path()));
        ConversionJob plain = job(m_input, path(QStringLiteral("odd temp.png")));
        plain.tempFolder = folder.path();
        CommandLog log;
        QVERIFY2(convertImage(plain, log), qPrintable(log.text()));
        QCOMPARE(QImage(plain.output).size(), QSize(97, 61));
    }

    void summaries_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<int>("fromDamaged");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("text");
        // Parts that are zero are left out, so a clean run reads as a bare count. The order is
        // fixed: converted, failed, skipped, stopped.
        QTest::newRow("all") << 3 << 0 << false << 0 << 0 << "3 converted";
        QTest::newRow("failed, stopped")
            << 9 << 1 << true << 0 << 0 << "9 converted, 1 failed, stopped";
        // Pictures from damaged files are a share of the converted ones and not added to them: 3
        // converted with 1 damaged means two from whole files. One takes "a damaged picture", more
        // take the plural.
        QTest::newRow("one damaged")
            << 3 << 1 << false << 1 << 0 << "3 converted (1 from a damaged picture), 1 failed";
        QTest::newRow("two damaged")
            << 4 << 0 << false << 2 << 0 << "4 converted (2 from damaged pictures)";
        QTest::newRow("stopped") << 2 << 0 << true << 0 << 0 << "2 converted, stopped";
        QTest::newRow("one damaged, stopped")
            << 1 << 0 << true << 1 << 0 << "1 converted (1 from a damaged picture), stopped";
        QTest::newRow("damaged, failed, stopped")
            << 5 << 2 << true << 3 << 0
            << "5 converted (3 from damaged pictures), 2 failed, stopped";
        QTest::newRow("skipped") << 3 << 0 << false << 0 << 2 << "3 converted, 2 skipped";
        QTest::newRow("damaged, failed, skipped, stopped")
            << 5 << 2 << true << 1 << 4
            << "5 converted (1 from a damaged picture), 2 failed, 4 skipped, stopped";
    }

    void summaries()
    {
        QFETCH(int, stored);
        QFETCH(int, failed);
        QFETCH(bool, stopped);
        QFETCH(int, fromDamaged);
        QFETCH(int, skipped);
        QFETCH(QString, text);
        QCOMPARE(batchSummary(stored, failed, stopped, fromDamaged, skipped), text);
    }

    void outputPaths_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/out"
                               << "/in/photo.png"
                               << "PNG"
                               << "/out/photo.png";
        QTest::newRow("trailing separator") << "/out/"
                                            << "/in/photo.png"
                                            << "PNG"
                                            << "/out/photo.png";
        QTest::newRow("jpg") << "/out"
                             << "/in/photo.PNG"
                             << "JPG"
                             << "/out/photo.jpg";
        // Just the last extension is replaced, and by the format in lower case, so the inner dots
        // of "a.b.c.tif" stay.
        QTest::newRow("several dots") << "/out"
                                      << "/in/a.b.c.tif"
                                      << "BMP"
                                      << "/out/a.b.c.bmp";
        // The dot in the folder's name does not count as the start of an extension, and the new
        // one is simply added.
        QTest::newRow("no dot") << "/out"
                                << "/in.d/photo"
                                << "PNG"
                                << "/out/photo.png";
    }

    void outputPaths()
    {
        QFETCH(QString, destination);
        QFETCH(QString, input);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(pipeline::batchOutputPath(destination, input, format), expected);
    }

    // The names patterns give "photo" at scale 20 as the third picture, and
    // the patterns refused with their reason.
    void namePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected"); // the file name; none when refused
        QTest::addColumn<QString>("problem");  // how the refusal begins
        const auto named = [](const char *row, const QString &pattern, Effect effect,
                              const char *format, const char *expected) {
            QTest::newRow(row) << pattern << effect << QString::fromUtf8(format)
                               << QString::fromUtf8(expected) << QString();
        };
        // Refusals use one effect and format, as these do not matter to them. Only the beginning
        // of the text is given, so a row may leave out the list of allowed placeholders.
        const auto refused = [](const char *row, const QString &pattern, const char *problem) {
            QTest::newRow(row) << pattern << Effect::Simple << QStringLiteral("PNG") << QString()
                               << QString::fromUtf8(problem);
        };
        named("default", OutputNames::defaultPattern(), Effect::Simple, "JPG", "photo.jpg");
        named("every placeholder", "{name}-{effect}-{scale}-{n}", Effect::Quadtree, "WEBP",
              "photo-quadtree-20-3.webp");
        named("simple", "{effect}", Effect::Simple, "PNG", "simple.png");
        named("text, a placeholder twice", "Bild {n} von {n}", Effect::Simple, "TIFF",
              "Bild 3 von 3.tiff");
        // Leading and trailing dots are allowed as long as something else is in the name; the rows
        // with nothing but dots are refused.
        named("dots among text", "..{name}..", Effect::Simple, "PNG", "..photo...png");
        named("no placeholder", "same", Effect::Simple, "PNG", "same.png");
        const QString separators =
            QStringLiteral("a name cannot hold / or \\: results stay in the destination folder");
        refused("parent folder", "../x", qPrintable(separators));
        refused("absolute", "/abs/{name}", qPrintable(separators));
        refused("subfolder", "{name}/x", qPrintable(separators));
        refused("backslash", "..\\{name}", qPrintable(separators));
        refused("dot dot", "..", "a name of dots alone stands for a folder");
        refused("dot", ".", "a name of dots alone stands for a folder");
        refused("empty", "", "the pattern is empty");
        // Blanks and a tab alone count as empty and get that reason, not the one about blanks at
        // the ends.
        refused("blanks", " \t ", "the pattern is empty");
        refused("trailing blank", "{name} ", "the pattern begins or ends with a blank");
        refused("NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("{n}"),
                "a name cannot hold control characters");
        // A line break at the end is met by the check for blanks at the ends before the one for
        // control characters; inside the name, as in the next row, the second one answers.
        refused("line break", "{name}\n", "the pattern begins or ends");
        refused("line break within", "a\nb", "a name cannot hold control characters");
        refused("unknown", "{unknown}",
                "{unknown} is no placeholder: use {name}, {effect}, "
                "{scale} or {n}");
        refused("placeholders are lower case", "{Name}", "{Name} is no placeholder");
        refused("empty braces", "x{}", "{} is no placeholder");
        refused("unclosed", "{name", "a { has no closing }");
        refused("unopened", "name}", "a } has no opening {");
        // 252 bytes would fit by themselves, and it is ".png" that brings the name to 256. The
        // check has to be made on the finished name.
        refused("too long", QString(252, u'x'),
                "the name the pattern gives is too long (256 "
                "bytes; at most 255)");
    }

    void namePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(Effect, effect);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QFETCH(QString, problem);
        const ResultName name = OutputNames::fileName(
            pattern, {.name = "photo", .effect = effect, .scale = 20, .number = 3}, format);
        QCOMPARE(name.fileName, expected);
        // The expected text may be just a beginning, but an empty one means no problem at all,
        // which the second condition enforces.
        QVERIFY2(name.problem.startsWith(problem) && name.problem.isEmpty() == problem.isEmpty(),
                 qPrintable(name.problem));
        // The pattern alone is refused for what does not hang on the picture.
        const bool ofThePattern = !problem.startsWith(QStringLiteral("the name the pattern"));
        // Refusals that lie in the pattern must read the same with and without a picture. The one
        // about length can be known only with the picture's name, so the pattern alone passes.
        QCOMPARE(OutputNames::problem(pattern), ofThePattern ? name.problem : QString());
    }

    // A taken name: on disk (files; folders in "/") or held by a picture of
    // the same batch still being converted ("!").
    void takenNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<bool>("skips");
        QTest::addColumn<QString>("expected"); // none: skipped
        QTest::addColumn<QString>("reason");
        const QString onDisk = QStringLiteral("skipped: the destination already holds same.png");
        const QString held =
            QStringLiteral("skipped: another picture of this batch takes the name same.png");
        QTest::newRow("free, numbers") << QStringList() << false << "same.png" << QString();
        QTest::newRow("free, skips") << QStringList() << true << "same.png" << QString();
        QTest::newRow("taken, numbers")
            << QStringList{"same.png", "same (2).png"} << false << "same (3).png" << QString();
        QTest::newRow("taken, skips") << QStringList{"same.png"} << true << QString() << onDisk;
        // A folder of that name blocks it like a file and gives the same reason.
        QTest::newRow("a folder, skips") << QStringList{"same.png/"} << true << QString() << onDisk;
        // Two pictures that a pattern gives the same name.
        QTest::newRow("held, numbers")
            << QStringList{"same.png!"} << false << "same (2).png" << QString();
        // The reason differs from the one for a file on disk, since the user would look for the
        // other picture in vain while it is still being converted.
        QTest::newRow("held, skips") << QStringList{"same.png!"} << true << QString() << held;
    }

    void takenNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(bool, skips);
        QFETCH(QString, expected);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QSet<QString> held;
        for (const QString &name : existing) {
            if (name.endsWith(u'!'))
                held.insert(dir.filePath(name.chopped(1)));
            else if (name.endsWith(u'/'))
                QVERIFY(QDir(dir.path()).mkpath(name));
            else
                QVERIFY(writeFile(dir.filePath(name), "the user's own file"));
        }
        const OutputChoice choice =
            OutputNames::choose(dir.filePath(QStringLiteral("same.png")),
                                skips ? TakenNames::Skip : TakenNames::AddNumber, held);
        // A skipped row expects an empty path; joined to the folder, the empty name would give the
        // folder itself.
        QCOMPARE(choice.path, expected.isEmpty() ? QString() : dir.filePath(expected));
        QCOMPARE(choice.skipReason, reason);
    }

    // A batch through the real tool names its results from each picture's
    // pattern. Where a name is taken, by the user's file or by a picture of
    // the same batch, the picture gets a number or is skipped, and counts
    // as skipped, not failed; the user's file stays as it was.
    void aBatchNamesItsResults_data()
    {
        QTest::addColumn<bool>("skips");
        QTest::addColumn<QStringList>("results"); // the destination afterwards
        QTest::addColumn<QStringList>("skipped"); // how each skipped picture's reason begins
        // The user's input.png and four results. In "input-quadtree-7-1.png" the 7 is the scale
        // and the 1 the picture's place in the batch.
        QTest::newRow("add a number") << false
                                      << QStringList{"input (2).png", "input-quadtree-7-1.png",
                                                     "input.png", "same (2).png", "same.png"}
                                      << QStringList();
        // The first reason is left open after "skipped: " because the second "same" may meet the
        // name held by a running picture or already on disk, and the two read differently. The
        // picture named by default meets the user's file in either case.
        QTest::newRow("skip") << true
                              << QStringList{"input-quadtree-7-1.png", "input.png", "same.png"}
                              << QStringList{"skipped: ",
                                             "skipped: the destination already holds input.png"};
    }

    void aBatchNamesItsResults()
    {
        QFETCH(bool, skips);
        QFETCH(QStringList, results);
        QFETCH(QStringList, skipped);
        QTemporaryDir out;
        const QString mine = out.filePath(QStringLiteral("input.png"));
        QVERIFY(writeFile(mine, "the user's own file"));
        const TakenNames rule = skips ? TakenNames::Skip : TakenNames::AddNumber;
        QList<BatchImage> images;
        // The pictures differ in effect and pattern alone and share input, folder, scale and rule,
        // so the names are all that can clash.
        const auto image = [&](Effect effect, const QString &pattern) {
            BatchImage picture{platform::FileName(m_input), out.path(), "PNG", effect, 7};
            picture.namePattern = pattern;
            picture.takenNames = rule;
            images << picture;
        };
        image(Effect::Quadtree, "{name}-{effect}-{scale}-{n}");
        image(Effect::Simple, "same");
        image(Effect::Simple, "same"); // while the one before runs, or after it
        image(Effect::Simple, OutputNames::defaultPattern());

        Batch batch;
        QSignalSpy finished(&batch, &Batch::finished);
        QStringList reasons;
        // Collects the reasons as the pictures end and checks at once that one which was not
        // skipped was stored. A failure in here leaves the lambda alone, and the comparisons after
        // the wait still run.
        connect(&batch, &Batch::imageFinished, this, [&reasons](int, const ConversionResult &r) {
            if (r.skipped)
                reasons << r.failure;
            else
                QVERIFY2(r.stored, qPrintable(r.failure));
        });
        batch.start(m_toolFolder, m_tempFolder, [&images]() -> std::optional<BatchImage> {
            if (images.isEmpty())
                return std::nullopt;
            return images.takeFirst();
        });
        QVERIFY(finished.wait(120000));
        // Sorted by name, so the order in which the pictures were finished does not matter.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), results);
        QCOMPARE(readFile(mine), QByteArray("the user's own file"));
        // The user's file is text and no picture, so it is left out; the others have to be
        // readable and of the input's size.
        for (const QString &result : results)
            if (result != QStringLiteral("input.png"))
                QCOMPARE(QImage(out.filePath(result)).size(), QSize(97, 61));
        QCOMPARE(reasons.size(), skipped.size());
        for (qsizetype i = 0; i < skipped.size(); ++i)
            QVERIFY2(reasons.at(i).startsWith(skipped.at(i)), qPrintable(reasons.at(i)));
        // The folder's listing includes the user's own file, so one is taken off: 5 - 1 = 4 stored
        // when numbering, 3 - 1 = 2 when skipping. With the two skipped, that accounts for all
        // four pictures.
        QCOMPARE(finished.first().at(0).toInt(), int(results.size()) - 1); // stored
        QCOMPARE(finished.first().at(1).toInt(), 0);                       // failed
        QCOMPARE(batch.skipped(), int(skipped.size()));
    }
};

// Runs with a core application, without a display. The tests that wait for a batch rely on its
// event loop.
QTEST_GUILESS_MAIN(TestPipeline)
#include "tst_pipeline.moc"
