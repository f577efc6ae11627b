/*
 * Tests the picture side of the image list: which paths count as pictures, what is read from one,
 * and which files a folder or a tree yields. Fixtures are made on the spot by ImageMagick's
 * convert, by Qt or by writeHeif, then patched, cut or renamed. decodeImageSize, inspectImage,
 * probeImage and readImage are held against one another on the same file. They return variants
 * that hold either the value or a QString with the reason for refusal, and std::get on the wrong
 * one throws. The listing tests compare platform::FileName values, whose openable, native and
 * shown forms can differ.
 */
#include "heiffiles.h"
#include "imagelist/foldertree.h"
#include "imagelist/imagefiles.h"
#include "platform/filenames.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <QtConcurrent>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace imagelist;

namespace {

// Knows the two endings the fixtures here use, in small letters. It looks at the end of the name,
// so whole.heic.png, the PNG a HEIC is made from, is not taken for a HEIF file.
bool isHeifName(const QString &file)
{
    return file.endsWith(QStringLiteral(".heic")) || file.endsWith(QStringLiteral(".avif"));
}

// The picture in ARGB32, for comparing pixels whatever the decoder's format.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The paths a folder's listing opens, in its order.
QStringList listed(const QString &folder)
{
    QStringList paths;
    for (const platform::FileName &file : folderImageFiles(platform::FileName(folder)))
        paths << file.openable();
    return paths;
}

} // namespace

// The files in m_dir stay until the object is destroyed, and many tests share the folder, so
// fixtures carry prefixes such as cut-, bad- or threads-. Tests that list a folder make a
// QTemporaryDir of their own, as leftovers from other tests would show up in the listing.
class TestImageFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Makes a picture with ImageMagick, as the formats' own tools would.
    void magick(const QStringList &arguments)
    {
        QProcess convert;
        convert.start(QStringLiteral("convert"), arguments);
        // Waits up to 60000 ms, one minute. A failure is recorded with the arguments and the
        // tool's own error output, but the return inside QVERIFY2 leaves this helper alone; the
        // calling test goes on.
        QVERIFY2(convert.waitForFinished(60000) && convert.exitCode() == 0,
                 qPrintable(arguments.join(u' ') +
                            QString::fromLocal8Bit(convert.readAllStandardError())));
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void extensions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        // None of these paths has to exist: the name alone decides. The rows cover mixed case, a
        // hidden file, and a bare name without a folder.
        for (const char *p :
             {"/a/b.png", "/a/b.jpg", "/a/b.jpeg", "/a/b.gif", "/a/b.bmp", "/a/b.tif", "/a/b.tiff",
              "/a/B.JPG", "/a/b.TiFf", "/a/.hidden.png", "b.png", "/a/b.webp", "/a/b.heic",
              "/a/b.HEIF", "/a/b.Avif", "/a/b.WebP"})
            QTest::newRow(p) << QString::fromLatin1(p) << true;
        // The near misses: a dot in the folder instead of the file, an extension without its dot,
        // a dot with nothing after it, a longer extension that starts with an accepted one, and
        // the empty path.
        for (const char *p : {"/a/b.png.txt", "/a/b", "/a.png/b", "/a/b.", "/a/png", "/a/b.pngx",
                              "", "/a/b.heics", "/a/b.avifs", "/a/heic"})
            QTest::newRow(p) << QString::fromLatin1(p) << false;
    }

    void extensions()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        QCOMPARE(isImageFile(path), accepted);
    }

    void decodes_data()
    {
        // A prefix before the file name, as in png48:deep.png, tells ImageMagick which format to
        // write whatever the extension says. decodes() takes it off again, and it also reads the
        // file name for words and digits such as exif6, turned5 and deep, so renaming a file
        // changes what is made.
        QTest::addColumn<QStringList>("make"); // ImageMagick arguments; the file is the last
        QTest::addColumn<QSize>("size");       // as viewers show it
        // What sets the picture apart: f o c d, and m for a format the tool
        // misreads.
        QTest::addColumn<QString>("facts");

        QTest::newRow("TIFF") << QStringList{"-size",  "41x31", "gradient:red-blue",
                                             "-depth", "8",     "a.tif"}
                              << QSize(41, 31) << "";
        QTest::newRow("animated GIF")
            << QStringList{"-size",   "42x32", "-delay", "10",      "xc:red",
                           "xc:blue", "-loop", "0",      "anim.gif"}
            << QSize(42, 32) << "f";
        QTest::newRow("2-page TIFF")
            << QStringList{"-size", "42x32", "xc:red", "xc:blue", "-depth", "8", "pages.tiff"}
            << QSize(42, 32) << "f";
        QTest::newRow("16-bit TIFF")
            << QStringList{"-size", "43x33", "gradient:red-blue", "-depth", "16", "deep.tif"}
            << QSize(43, 33) << "d";
        // png48 is three channels of 16 bits. Naming it keeps the tool from choosing a smaller PNG
        // type.
        QTest::newRow("16-bit PNG")
            << QStringList{"-size", "43x33", "gradient:red-blue", "-depth", "16", "png48:deep.png"}
            << QSize(43, 33) << "d";
        QTest::newRow("interlaced PNG")
            << QStringList{"-size", "44x34",      "gradient:", "-depth",
                           "8",     "-interlace", "PNG",       "interlaced.png"}
            << QSize(44, 34) << "";
        QTest::newRow("progressive JPEG") << QStringList{"-size",      "45x35", "gradient:red-blue",
                                                         "-interlace", "JPEG",  "progressive.jpg"}
                                          << QSize(45, 35) << "";
        QTest::newRow("CMYK JPEG") << QStringList{"-size",       "46x36", "gradient:red-blue",
                                                  "-colorspace", "CMYK",  "cmyk.jpeg"}
                                   << QSize(46, 36) << "c";
        // Written as 50x20 and then tagged by decodes(). Orientation 6 is a quarter turn, so the
        // size swaps to 20x50.
        QTest::newRow("EXIF orientation 6")
            << QStringList{"-size", "50x20", "gradient:red-blue", "exif6.jpg"} << QSize(20, 50)
            << "o";
        // Orientation 3 is a half turn: the size stays 50x20, so the size alone cannot show that
        // the tag was seen, but the o fact can.
        QTest::newRow("EXIF orientation 3")
            << QStringList{"-size", "50x20", "gradient:red-blue", "exif3.jpg"} << QSize(50, 20)
            << "o";
        QTest::newRow("RLE BMP") << QStringList{"-size", "47x37",     "gradient:", "-colors",
                                                "16",    "-compress", "RLE",       "bmp3:rle.bmp"}
                                 << QSize(47, 37) << "";
        // The contents are PNG and the name says JPEG, so a decoder picked by extension would fail
        // here.
        QTest::newRow("PNG named JPG")
            << QStringList{"-size", "48x38", "xc:green", "png:wrong.jpg"} << QSize(48, 38) << "";
        QTest::newRow("WebP")
            << QStringList{"-size", "41x31", "gradient:red-blue", "-define", "webp:lossless=true",
                           "a.webp"}
            << QSize(41, 31) << "m";
        QTest::newRow("animated WebP")
            << QStringList{"-size",   "42x32", "-delay", "10",       "xc:red",
                           "xc:blue", "-loop", "0",      "anim.webp"}
            << QSize(42, 32) << "fm";
        QTest::newRow("WebP EXIF orientation 6")
            << QStringList{"-size", "50x20", "gradient:red-blue", "exif6.webp"} << QSize(20, 50)
            << "om";
        // libheif turns these as it decodes; the tool never sees them as stored.
        QTest::newRow("HEIC turned by its properties")
            << QStringList{"-size", "50x20", "gradient:red-blue", "turned6.heic"} << QSize(20, 50)
            << "m";
        // Orientation 5 mirrors and turns a quarter. A plain rotation also gives 20x50, so it
        // takes the pixel comparison in decodes() to tell them apart.
        QTest::newRow("AVIF turned and mirrored by its properties")
            << QStringList{"-size", "50x20", "gradient:red-blue", "turned5.avif"} << QSize(20, 50)
            << "m";
        // Decoded to 8 bits a channel, as the tool gets it.
        QTest::newRow("10-bit HEIC")
            << QStringList{"-size", "43x33", "gradient:red-blue", "-depth", "16", "png48:deep.heic"}
            << QSize(43, 33) << "m";
        QTest::newRow("HEIC with alpha")
            << QStringList{"-size",     "44x34", "gradient:red-blue", "-alpha", "set",
                           "-channel",  "A",     "-evaluate",         "set",    "50%",
                           "alpha.heic"}
            << QSize(44, 34) << "m";
    }

    // Makes the row's file, asks each reader about it, and compares their answers with the row and
    // with one another. The last part compares pixels with an independent decoder, which catches a
    // picture of the right size that is turned the wrong way.
    void decodes()
    {
        QFETCH(QStringList, make);
        QFETCH(QSize, size);
        QFETCH(QString, facts);
        QStringList arguments = make;
        QString file = arguments.takeLast();
        // Without a colon this is -1, so left(0) is empty and mid(0) is the whole name. For
        // png48:deep.png it is 5, giving png48: and deep.png. The prefix has to come off before
        // path() puts the folder in front of the name, and goes back on in front of the full path.
        const qsizetype colon = file.indexOf(u':');
        const QString kind = file.left(colon + 1);
        file = path(file.mid(colon + 1));
        // HEIC and AVIF are made from ImageMagick's PNG by libheif, which
        // writes the properties that turn them.
        const QString made = isHeifName(file) ? file + QStringLiteral(".png") : file;
        arguments << kind + made;
        magick(arguments);
        // Taken from the digit in the file name: turned6.heic gives 6, turned5.avif gives 5, and
        // exif3.jpg falls through to 3. Other rows get a value too but do not use it.
        const int orientation = file.contains(u'6') ? 6 : file.contains(u'5') ? 5 : 3;
        if (isHeifName(file)) {
            // writeHeif returns an error text, empty on success. Orientation 1 means as stored, so
            // a HEIF file without turned in its name gets no rotation, and deep in the name asks
            // for more than 8 bits a channel.
            const QString written = writeHeif(
                file, QImage(made), file.contains(QStringLiteral("turned")) ? orientation : 1,
                file.contains(QStringLiteral("deep")));
            QVERIFY2(written.isEmpty(), qPrintable(written));
        } else if (file.contains(QStringLiteral("exif"))) {
            // Both ways replace the file under its own name. The WebP is built again from its
            // decoded picture, while the JPEG keeps its bytes and gains the tag.
            QVERIFY(writeFile(file, file.endsWith(QStringLiteral(".webp"))
                                        ? webpWithExifOrientation(QImage(file), orientation)
                                        : withExifOrientation(readFile(file), orientation)));
        }

        if (file.endsWith(QStringLiteral(".bmp"))) {
            // Makes sure of the fixture itself: an uncompressed BMP would pass the checks below
            // without trying RLE. The compression field of a BMP starts at byte 30 and is four
            // bytes long, hence the 34 bytes read; 1 and 2 are the 8-bit and 4-bit run-length
            // forms.
            QFile bmp(file);
            QVERIFY(bmp.open(QIODevice::ReadOnly));
            const QByteArray header = bmp.read(34);
            QVERIFY2(header.at(30) == 1 || header.at(30) == 2, "the fixture is not RLE");
        }
        const auto decoded = decodeImageSize(file);
        if (const QString *error = std::get_if<QString>(&decoded))
            QFAIL(qPrintable(*error));
        // Reached with a QSize in the variant, since QFAIL above returns when it holds an error
        // text.
        QCOMPARE(std::get<QSize>(decoded), size);

        const auto inspected = inspectImage(file);
        QVERIFY(std::holds_alternative<ImageFacts>(inspected));
        const ImageFacts found = std::get<ImageFacts>(inspected);
        QCOMPARE(found.size, size);
        QCOMPARE(found.severalFrames, facts.contains(u'f'));
        QCOMPARE(found.oriented, facts.contains(u'o'));
        QCOMPARE(found.cmyk, facts.contains(u'c'));
        QCOMPARE(found.deep, facts.contains(u'd'));

        // The headers alone tell the same.
        const auto probed = probeImage(file);
        QVERIFY(std::holds_alternative<ImageFacts>(probed));
        const ImageFacts told = std::get<ImageFacts>(probed);
        QCOMPARE(told.size, size);
        QCOMPARE(told.severalFrames, found.severalFrames);
        QCOMPARE(told.oriented, found.oriented);
        QCOMPARE(told.cmyk, found.cmyk);
        QCOMPARE(told.deep, found.deep);

        // Checked on the probe's facts alone; the comparison above leaves this member out.
        QCOMPARE(told.toolMisreads, facts.contains(u'm'));

        const auto read = readImage(file);
        QVERIFY(std::holds_alternative<QImage>(read));
        const QImage picture = std::get<QImage>(read);
        QCOMPARE(picture.size(), size);

        // The pixels are the decoder's as a viewer shows them: libheif's
        // for HEIF, Qt's turned by the EXIF tag for WebP.
        if (isHeifName(file))
            QCOMPARE(argb(picture), argb(readHeif(file)));
        else if (file.endsWith(QStringLiteral("exif6.webp")))
            QCOMPARE(argb(picture), argb(QImage(file).transformed(QTransform().rotate(90))));

        // Qt's reader shows the others as well; readers outside the list
        // take those it does not from the list's decoder.
        QImageReader qt(file);
        // Qt ignores the EXIF orientation unless told to apply it, and a turned JPEG would then
        // wrongly count as one that Qt cannot show.
        qt.setAutoTransform(true);
        const QImage byQt = qt.read();
        // The null check comes first because a format without a Qt plugin gives a null image. The
        // expected answer is thus worked out from the Qt in use: where it cannot read the file, or
        // reads other pixels, needsOwnDecoder has to say true.
        const bool alike = !byQt.isNull() && argb(byQt) == argb(picture);
        QCOMPARE(needsOwnDecoder(file), !alike);
    }

    void largePictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("deep");
        QTest::addColumn<QByteArray>("format");
        // Each past Qt's default guard of 128 MB decoded.
        QTest::newRow("34 MP JPEG") << QSize(7200, 4800) << false << QByteArray("jpeg");
        // At 8 bytes a pixel, 5000 x 4000 comes to 160,000,000 bytes. The JPEG has 34,560,000
        // pixels at 4 bytes, 138,240,000 bytes. Both exceed 128 MB, which is 134,217,728 bytes, so
        // a smaller size or depth could slip under the guard and test nothing.
        QTest::newRow("20 MP 16-bit PNG") << QSize(5000, 4000) << true << QByteArray("png");
    }

    void largePictures()
    {
        QFETCH(QSize, size);
        QFETCH(bool, deep);
        QFETCH(QByteArray, format);
        const QString file = path(QStringLiteral("large.") + QString::fromLatin1(format));
        {
            // Lives in a block of its own so that its memory is freed before inspectImage decodes
            // the file again.
            QImage picture(size, deep ? QImage::Format_RGBX64 : QImage::Format_RGB32);
            picture.fill(QColor(200, 120, 40));
            QImageWriter writer(file, format);
            writer.setQuality(deep ? 100 : 50); // fast to write; PNG quality is compression
            QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
        }
        const auto inspected = inspectImage(file);
        if (const QString *error = std::get_if<QString>(&inspected))
            QFAIL(qPrintable(*error));
        QCOMPARE(std::get<ImageFacts>(inspected).size, size);
        QCOMPARE(std::get<ImageFacts>(inspected).deep, deep);
        // Frees the space at once. When a check above fails, the file stays until m_dir is
        // removed.
        QFile::remove(file);
    }

    void aDecompressionBombIsRefusedUndecoded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("side"); // what the headers promise, square
        QTest::newRow("PNG") << "bomb.png" << 60000;
        // Within libheif's own limit of 32768 x 32768.
        QTest::newRow("HEIC") << "bomb.heic" << 30000;
    }

    void aDecompressionBombIsRefusedUndecoded()
    {
        QFETCH(QString, name);
        QFETCH(int, side);
        const QString file = path(name);
        // Used as it is for the PNG row; the HEIC row replaces it below with bytes of its own.
        QByteArray bomb = pngBomb(side, side);
        if (isHeifName(file)) {
            // A small picture whose size property promises a huge one.
            QVERIFY(writeHeif(file, photoLike(64, 64)).isEmpty());
            bomb = readFile(file);
            // Finds the type name of the size property. After its 4 letters come 4 bytes of
            // version and flags, then width and height as 32-bit numbers with the high byte first,
            // which is why the 8 bytes at ispe + 8 are replaced.
            const qsizetype ispe = bomb.indexOf("ispe");
            QVERIFY(ispe > 0);
            // Makes the two equal sides as hex: 30000 is 7530, padded to 00007530 and repeated,
            // which gives 00 00 75 30 00 00 75 30. The padding to 8 digits keeps the file's
            // length, so the offsets stored in it stay right.
            const QByteArray promise = QByteArray::fromHex(
                QByteArray::number(side, 16).rightJustified(8, '0').repeated(2));
            bomb.replace(ispe + 8, 8, promise);
        }
        // Shows that the fixture is a bomb at all: less than 16 KiB on disk, against 3,600,000,000
        // promised pixels for the PNG and 900,000,000 for the HEIC.
        QVERIFY(bomb.size() < 16 * 1024);
        QVERIFY(writeFile(file, bomb));
        const auto size = decodeImageSize(file);
        const auto image = readImage(file);
        QVERIFY(std::holds_alternative<QString>(size));
        QVERIFY(std::holds_alternative<QString>(image));
        // The refusal has to name the promised size, for example 60000 x 60000, which shows that
        // the headers were read. The other readers must then give the very same text.
        const QString message = std::get<QString>(size);
        QVERIFY2(message.contains(QStringLiteral("%1 x %1").arg(side)), qPrintable(message));
        QCOMPARE(std::get<QString>(image), message);
        QCOMPARE(std::get<QString>(probeImage(file)), message);
        // The limit is 1 GiB. At 4 bytes a pixel even the smaller bomb would need 3.6 GB once
        // decoded, so staying below shows that no such buffer was filled.
        QVERIFY2(peakMemory() < (qint64(1) << 30), qPrintable(QString::number(peakMemory())));
    }

    void refusesWhatIsNotAPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("told"); // why, not Qt's "Unknown error"
        QTest::newRow("zero bytes") << QByteArray() << ".png" << true;
        QTest::newRow("text") << QByteArray("this is no picture\n") << ".png" << true;
        // The 20 bytes are the signature, the length and type of the first chunk, and the width,
        // so the file breaks off before the height. The count is passed because the literal has
        // zeros inside.
        QTest::newRow("truncated PNG")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20) << ".png" << false;
        QTest::newRow("text named AVIF") << QByteArray("this is no picture\n") << ".avif" << true;
        // The literal is split after \x18 because the f of ftyp is a hex digit and would be read
        // as part of the escape. The value is 24, the length of this box and of the whole file: a
        // valid beginning with no picture behind it.
        QTest::newRow("HEIC of its file type alone") << QByteArray("\0\0\0\x18"
                                                                   "ftypheic\0\0\0\0mif1heic",
                                                                   24)
                                                     << ".heic" << true;
        QTest::newRow("AVIF whose picture data is noise")
            << QByteArray() << ".avif" << true; // made below from a real one
    }

    void refusesWhatIsNotAPicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, extension);
        QFETCH(bool, told);
        // The row's tag goes into the name, so the rows do not write over one another.
        const QString file =
            path(QStringLiteral("bad-%1").arg(QTest::currentDataTag()) + extension);
        // Chosen by the word noise in the row's tag, so renaming that row would leave its bytes
        // empty and test an empty file instead.
        if (QByteArray(QTest::currentDataTag()).contains("noise")) {
            QVERIFY(writeHeif(file, photoLike(64, 48)).isEmpty());
            bytes = readFile(file);
            // The coded picture lies at the end, in the media data box.
            const qsizetype data = bytes.indexOf("mdat") + 4;
            // When mdat is missing, indexOf gives -1 and data is 3, which this check catches
            // before the loop overwrites the file's structure.
            QVERIFY(data > 4);
            // Overwrites without changing the length, so the boxes before it still describe the
            // file correctly and the failure has to come from decoding. The pattern depends on the
            // position alone, which makes every run the same.
            for (qsizetype i = data; i < bytes.size(); ++i)
                bytes[i] = char(i * 131 % 251);
        }
        QVERIFY(writeFile(file, bytes));
        const auto decoded = decodeImageSize(file);
        QVERIFY(std::holds_alternative<QString>(decoded));
        const QString reason = std::get<QString>(decoded);
        QVERIFY(!reason.isEmpty());
        if (told)
            QVERIFY2(reason != QStringLiteral("Unknown error"), qPrintable(reason));
    }

    void aTruncatedPhotoIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason"); // how it begins; empty: the decoder's own
        QTest::newRow("PNG") << "whole.png"
                             << "";
        QTest::newRow("HEIC") << "whole.heic"
                              << "The file ends early";
        QTest::newRow("AVIF") << "whole.avif"
                              << "The file ends early";
    }

    // Saves half of a good file under another name and expects a refusal. The HEIF rows go through
    // a PNG, since writeHeif takes a QImage.
    void aTruncatedPhotoIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString whole = path(name);
        if (isHeifName(whole)) {
            const QString png = whole + QStringLiteral(".png");
            magick({"-size", "300x200", "plasma:", png});
            QVERIFY(writeHeif(whole, QImage(png)).isEmpty());
        } else {
            magick({"-size", "300x200", "plasma:", whole});
        }
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // size() is the length of the file, not what is left to read, so it is still the full
        // length after readAll().
        const QByteArray half = in.readAll().left(in.size() / 2);
        const QString cut = path(QStringLiteral("cut-") + name);
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(half);
        // Closed by hand because out stays in scope to the end of the test, and decodeImageSize
        // opens the file by name; buffered bytes would be missing otherwise.
        out.close();
        const auto decoded = decodeImageSize(cut);
        QVERIFY(std::holds_alternative<QString>(decoded));
        const QString message = std::get<QString>(decoded);
        QVERIFY(!message.isEmpty());
        // An empty reason matches whatever message comes, as each string starts with the empty
        // one. The PNG row therefore asks just for some text, which the line above checks.
        QVERIFY2(message.startsWith(reason), qPrintable(message));
    }

    // Which pictures the list marks as cut short: those whose file ends
    // before the picture does, and not those with data after their end.
    void picturesCutShort_data()
    {
        QTest::addColumn<QString>("made"); // ImageMagick's output, then cut or extended
        QTest::addColumn<int>("change");   // bytes: less than 0 cuts, more than 0 appends
        QTest::addColumn<bool>("cut");
        QTest::newRow("whole JPEG") << "p.jpg" << 0 << false;
        QTest::newRow("JPEG with data after its end") << "p.jpg" << 64 << false;
        QTest::newRow("cut JPEG") << "p.jpg" << -600 << true;
        QTest::newRow("whole GIF") << "p.gif" << 0 << false;
        QTest::newRow("cut GIF") << "p.gif" << -400 << true;
        QTest::newRow("whole BMP") << "p.bmp" << 0 << false;
        QTest::newRow("cut BMP") << "p.bmp" << -400 << true;
    }

    // Unlike the PNG and HEIF files of aTruncatedPhotoIsRefused, these formats still open when
    // cut. The picture keeps its full 80x60 and the loss shows as a warning instead of an error.
    void picturesCutShort()
    {
        QFETCH(QString, made);
        QFETCH(int, change);
        QFETCH(bool, cut);
        const QString source = path(QStringLiteral("cut-source-") + made);
        // Made once and shared by the rows of the same format, so the whole, extended and cut
        // files come from the same bytes.
        if (!QFile::exists(source))
            magick({"-size", "80x60", "plasma:", "-type", "TrueColor", source});
        QByteArray bytes = readFile(source);
        // A change of -600 drops the last 600 bytes, 64 appends as many zeros, and 0 appends an
        // empty array, which leaves the file whole.
        bytes = change < 0 ? bytes.chopped(-change) : bytes + QByteArray(change, '\0');
        const QString file = path(QStringLiteral("cut-%1-%2").arg(change).arg(made));
        QVERIFY(writeFile(file, bytes));
        const auto inspected = inspectImage(file);
        if (const QString *error = std::get_if<QString>(&inspected))
            QFAIL(qPrintable(*error));
        QCOMPARE(std::get<ImageFacts>(inspected).size, QSize(80, 60));
        // A warning has to appear exactly when the file is cut: the JPEG with 64 extra bytes must
        // stay without one. probeImage has to reach the same answer below.
        QCOMPARE(!pictureWarning(std::get<ImageFacts>(inspected)).isEmpty(), cut);
        const auto probed = probeImage(file);
        QCOMPARE(std::get<ImageFacts>(probed).endsEarly, cut);
    }

    // Links are judged by what they lead to: one to a file is accepted, one to a device or to
    // nothing is refused.
    void onlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refused");
        QTest::newRow("file") << "file" << false;
        QTest::newRow("link to a file") << "link" << false;
        QTest::newRow("folder") << "folder" << true;
        QTest::newRow("pipe") << "fifo" << true;
        QTest::newRow("socket") << "socket" << true;
        QTest::newRow("device") << "device" << true;
        QTest::newRow("dangling link") << "dangling" << true;
        QTest::newRow("missing") << "missing" << true;
    }

    // A pipe named like a picture must be refused, not opened: opening it
    // for reading waits for a writer that never comes.
    void onlyRegularFiles()
    {
        // Puts something of the row's kind at x.png, then checks that refusalReason,
        // decodeImageSize and the folder listing agree about it. For the missing row no branch
        // runs and the name stays unused.
        QFETCH(QString, kind);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.png"));
        // Called .dat so that the listing at the end cannot pick it up; x.png is then the sole
        // candidate. The format is passed to save() because the extension does not give it away.
        const QString picture = dir.filePath(QStringLiteral("picture.dat"));
        QVERIFY(photoLike(12, 8).save(picture, "png"));
        // Opened in each row although one of them binds it. The guard closes it on every way out,
        // including the early return of a failed check.
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const auto closeSocket = qScopeGuard([socket] { ::close(socket); });
        if (kind == QStringLiteral("file")) {
            QVERIFY(QFile::copy(picture, file));
        } else if (kind == QStringLiteral("link")) {
            QVERIFY(QFile::link(picture, file));
        } else if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == QStringLiteral("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (kind == QStringLiteral("socket")) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(file);
            // Strictly less, so that at least one byte of sun_path stays zero after the copy and
            // ends the name; address{} has set the whole structure to zero.
            QVERIFY(size_t(name.size()) < sizeof address.sun_path);
            std::copy(name.cbegin(), name.cend(), address.sun_path);
            QCOMPARE(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        } else if (kind == QStringLiteral("device")) {
            // /dev/zero never ends, so a reader that opened it and read to the end would not come
            // back.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        } else if (kind == QStringLiteral("dangling")) {
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.png")), file));
        }

        // An empty text means the file is accepted. decodeImageSize has to give this same reason,
        // not a decoder's message.
        const QString reason = refusalReason(platform::FileName(file));
        QCOMPARE(!reason.isEmpty(), refused);
        const auto decoded = decodeImageSize(file);
        QCOMPARE(std::holds_alternative<QString>(decoded), refused);
        if (refused)
            QCOMPARE(std::get<QString>(decoded), reason);
        else
            QCOMPARE(std::get<QSize>(decoded), QSize(12, 8));
        // The link row expects the link's own path here, not that of the picture it leads to.
        QCOMPARE(listed(dir.path()),
                 refused ? QStringList() : QStringList{dir.filePath(QStringLiteral("x.png"))});
    }

    void folderWalk()
    {
        QTemporaryDir dir;
        const QStringList files = {"img10.png", ".hidden.png", "B.JPG",  "c.txt",
                                   "noext",     "img2.png",    "a.png",  "img1.png",
                                   "c.webp",    "D.HEIC",      "e.heif", "F.Avif",
                                   "g.heics",   "h.avif.txt",  "webp",   "i.WEBP"};
        // The files are created empty, so the listing is shown to go by name and file kind,
        // without looking at the contents.
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A folder named like a picture must not be listed, and inner.png below must not be
        // either, as this listing does not enter subfolders.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub.png")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        QFile inner(dir.filePath(QStringLiteral("sub/inner.png")));
        QVERIFY(inner.open(QIODevice::WriteOnly));

        // As a file manager lists them: by name, numbers as numbers.
        const QStringList found = listed(dir.path());
        QStringList expected;
        // Case is ignored, so B.JPG comes between a.png and c.webp. Compared as plain text,
        // img10.png would come before img2.png.
        for (const char *name : {".hidden.png", "a.png", "B.JPG", "c.webp", "D.HEIC", "e.heif",
                                 "F.Avif", "i.WEBP", "img1.png", "img2.png", "img10.png"})
            expected << dir.filePath(QString::fromLatin1(name));
        QCOMPARE(found, expected);
        // With or without a trailing separator, the same paths.
        QCOMPARE(listed(dir.path() + u'/'), found);
        // A folder that does not exist gives an empty list, not an error.
        QVERIFY(listed(dir.filePath(QStringLiteral("missing"))).isEmpty());
    }

    // A tree of three levels with a hidden folder, a link back to its top,
    // links out of it to a folder and to a picture, and a folder nobody may
    // read: every folder once, in a file manager's order, no link followed,
    // the locked one told.
    void folderTreeWalk()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("root"));
        const QStringList files = {
            "b.png",         "sub/a.png",    "sub/deeper/c.png", "sub/deeper/deepest/d.png",
            ".hidden/e.png", "locked/f.png", "sub/notes.txt"};
        // writePicture has to create the parent folders as well, since nothing else here makes
        // root, sub or elsewhere.
        for (const QString &name : files)
            QVERIFY(writePicture(root + u'/' + name, 4, 3));
        QVERIFY(writePicture(dir.filePath(QStringLiteral("elsewhere/out.png")), 4, 3));
        // Leads back to the top: a walk that followed links would go round in it and list the same
        // pictures again.
        QVERIFY(QFile::link(root, root + QStringLiteral("/sub/loop")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")),
                            root + QStringLiteral("/outside")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere/out.png")),
                            root + QStringLiteral("/sub/out.png")));
        const QString locked = root + QStringLiteral("/locked");
        // Locked after its picture has been written, as nothing could be created in it afterwards.
        QVERIFY(::chmod(locked.toLocal8Bit().constData(), 0) == 0);
        // Without the permissions restored, QTemporaryDir could not empty the folder. The guard is
        // declared after dir and so runs before dir's destructor.
        const auto unlock = qScopeGuard([&] { ::chmod(locked.toLocal8Bit().constData(), 0700); });

        // The superuser reads any folder: the walk then runs as nobody.
        const bool asSuperuser = ::geteuid() == 0;
        if (asSuperuser) {
            // A temporary folder is open to its owner alone, so another user needs read and search
            // permission on each level from dir down. The locked folder is left out on purpose.
            for (const QString &folder :
                 {dir.path(), root, root + QStringLiteral("/sub"),
                  root + QStringLiteral("/sub/deeper"),
                  root + QStringLiteral("/sub/deeper/deepest"), root + QStringLiteral("/.hidden")})
                QVERIFY(::chmod(folder.toLocal8Bit().constData(), 0755) == 0);
            // Changes the effective user alone, which lets the process return to 0 afterwards.
            QVERIFY(::seteuid(65534) == 0);
        }
        const imagelist::FolderTree tree =
            imagelist::walkFolderTree(platform::FileName(root + u'/'));
        // Restored before the comparisons below: one that failed would return early and leave the
        // remaining tests running as the other user.
        if (asSuperuser)
            QVERIFY(::seteuid(0) == 0);

        QStringList found;
        // Joins the folder, relative to the root, and the picture's path without the root and its
        // slash: sub/a.png becomes sub|sub/a.png, and a picture at the top has nothing before the
        // bar. The root was passed with a trailing slash, which must not shift these paths.
        for (const imagelist::TreePicture &picture : tree.pictures)
            found << picture.folder + u'|' + picture.name.path().mid(root.size() + 1);
        QCOMPARE(found, QStringList({"|b.png", ".hidden|.hidden/e.png", "sub|sub/a.png",
                                     "sub/deeper|sub/deeper/c.png",
                                     "sub/deeper/deepest|sub/deeper/deepest/d.png"}));
        // The locked folder is reported once with a reason, and the rest of the tree is still
        // walked.
        QCOMPARE(tree.unreadable.size(), 1);
        QCOMPARE(tree.unreadable.first().first, locked);
        QVERIFY(!tree.unreadable.first().second.isEmpty());
    }

    // Names that are not UTF-8, as old archives leave them, are listed
    // (through links whose names are) and read; a folder of such a name too.
    void namesThatAreNotUtf8()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray oldFolder = folder + "/old\xFF";
        const QByteArray inOld = oldFolder + "/caf\xE9.png";
        const QByteArray beside = folder + "/caf\xE9.png";
        // Removes these names by their raw bytes, since a QString cannot hold them unchanged. The
        // files go before their folder, as rmdir needs it empty, and the guard runs before dir is
        // destroyed.
        const auto cleanUp = qScopeGuard([&] {
            ::unlink(inOld.constData());
            ::unlink(beside.constData());
            ::rmdir(oldFolder.constData());
        });
        QCOMPARE(::mkdir(oldFolder.constData(), 0700), 0);
        QVERIFY(QImage(12, 8, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("a.png"))));
        QVERIFY(QFile::copy(dir.filePath(QStringLiteral("a.png")),
                            dir.filePath(QStringLiteral("b.png"))));
        // Qt makes the file under a plain name and the system call gives it the raw one, because
        // the byte E9 followed by a dot is not valid UTF-8 and would not survive a QString.
        QCOMPARE(::rename(QFile::encodeName(dir.filePath(QStringLiteral("b.png"))).constData(),
                          beside.constData()),
                 0);
        // A hard link: one picture under two names, in two folders, whose file names are the same.
        // The last checks rely on that.
        QCOMPARE(::link(beside.constData(), inOld.constData()), 0);

        const QList<platform::FileName> found = folderImageFiles(platform::FileName(dir.path()));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.first().openable(), dir.filePath(QStringLiteral("a.png")));
        // Three forms of one name: openable() is a path Qt can open, with U+FFFD for the bad byte;
        // native() is the exact bytes on disk; shown() spells the byte as \xE9 for the user.
        QVERIFY(found.last().openable().endsWith(QStringLiteral("/caf\uFFFD.png")));
        QCOMPARE(found.last().native(), beside);
        QCOMPARE(found.last().shown(), dir.path() + QStringLiteral("/caf\\xE9.png"));
        QCOMPARE(std::get<QSize>(decodeImageSize(found.last().openable())), QSize(12, 8));

        // Given as a path (the command line's bytes kept), the same link.
        const QList<platform::FileName> given =
            droppedImageFiles({platform::FileName(platform::decodeNativePath(beside))});
        // A single file given directly must lead to the same openable path as the one found by
        // listing its folder, so the same picture is not known under two paths.
        QCOMPARE(given.size(), 1);
        QCOMPARE(given.first().openable(), found.last().openable());
        // In a folder whose name is not UTF-8 either, shown under that
        // folder, never under the link that opens it.
        const QList<platform::FileName> inFolder =
            droppedImageFiles({platform::FileName(platform::decodeNativePath(oldFolder))});
        QCOMPARE(inFolder.size(), 1);
        QCOMPARE(inFolder.first().native(), inOld);
        QCOMPARE(inFolder.first().shown(), dir.path() + QStringLiteral("/old\\xFF/caf\\xE9.png"));
        QVERIFY(inFolder.first().openable().endsWith(QStringLiteral("/caf\uFFFD.png")));
        // Both openable names end in the same text, so the paths have to differ before it;
        // otherwise one picture would be opened in place of the other.
        QVERIFY(inFolder.first().openable() != found.last().openable());
        QCOMPARE(std::get<QSize>(decodeImageSize(inFolder.first().openable())), QSize(12, 8));
    }

    // The checks run one per core: each HEIF picture has a decoder of its
    // own, and what one thread reads is what it reads alone.
    void heifPicturesOnSeveralThreadsAtOnce()
    {
        QStringList files;
        for (int i = 0; i < 6; ++i) {
            const QString file = path(QStringLiteral("threads-%1.").arg(i) +
                                      QString::fromLatin1(i % 2 ? "avif" : "heic"));
            // The pictures differ so that a mix-up between threads shows: widths run from 96 to
            // 136, the third argument of photoLike changes, and i = 0 and 3 stay upright while the
            // other four are turned by orientation 6.
            QVERIFY(writeHeif(file, photoLike(96 + 8 * i, 64, quint32(i + 1)), i % 3 ? 6 : 1)
                        .isEmpty());
            // Listed three times in a row, 18 entries in all, so that the same file is likely to
            // be read by several threads at once.
            files << file << file;
        }
        // Returns after the last picture is done and keeps the order of the input, so entry i
        // below belongs to files.at(i).
        const QList<std::variant<QImage, QString>> decoded =
            QtConcurrent::blockingMapped(files, readImage);
        for (qsizetype i = 0; i < files.size(); ++i) {
            QVERIFY2(std::holds_alternative<QImage>(decoded.at(i)), qPrintable(files.at(i)));
            // The reference is read here, one picture at a time, after the threads have finished.
            QCOMPARE(argb(std::get<QImage>(decoded.at(i))), argb(readHeif(files.at(i))));
        }
    }

    void countTexts()
    {
        // Zero takes the plural; 1 is the singular case.
        QCOMPARE(countText(0), QStringLiteral("0 files"));
        QCOMPARE(countText(1), QStringLiteral("1 file"));
        QCOMPARE(countText(2), QStringLiteral("2 files"));
    }
};

// Reading and writing QImage works without a GUI application, so the tests also run where there is
// no display.
QTEST_GUILESS_MAIN(TestImageFiles)
#include "tst_imagefiles.moc"
