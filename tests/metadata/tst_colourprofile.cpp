/*
 * Checks colour profiles in three ways: reading them out of files, putting one into a PNG, and
 * converting pixels described by one to sRGB. The `_data` slots build pictures in memory with
 * `tagged()` and `encoded()`, and the slot of the same name runs once per row. Expected profiles
 * and colours come from Qt's own QColorSpace, so Qt is the reference throughout. The temporary
 * folder is the only state the tests share.
 */
#include "metadata/colourprofile.h"
#include "testfiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

using metadata::ColourProfile;

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// The colour is filled in before the conversion, so each format starts from the same one.
// setColorSpace() only labels the pixels and converts nothing; an invalid space leaves the picture
// without a profile.
QImage tagged(QImage::Format format, const QColorSpace &space)
{
    QImage image(32, 24, QImage::Format_ARGB32);
    image.fill(QColor(200, 80, 30));
    image = image.convertToFormat(format);
    image.setColorSpace(space);
    return image;
}

} // namespace

class TestColourProfile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // What a file carries is read without decoding it, from each container
    // the list takes that can hold one; anything else gives no profile.
    void readFromFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("icc"); // empty: no profile is read

        const QColorSpace p3(QColorSpace::DisplayP3);
        const QImage picture = tagged(QImage::Format_RGB32, p3);
        // The row names double as file names in readFromFiles(), so they must stay distinct and
        // valid as such. The tiff and webp rows need Qt's plugins for these formats.
        for (const char *format : {"png", "jpeg", "tiff", "webp"})
            QTest::newRow(format) << encoded(picture, format) << p3.iccProfile();
        QImage plain = picture;
        plain.setColorSpace({});
        QTest::newRow("png without one") << encoded(plain, "png") << QByteArray();
        // The picture written here is tagged too, yet no profile is expected back.
        QTest::newRow("bmp") << encoded(picture, "bmp") << QByteArray();
        const QByteArray jpeg = encoded(picture, "jpeg");
        // 40 bytes cannot hold a profile, whose header alone takes 128.
        QTest::newRow("jpeg cut in its header") << jpeg.left(40) << QByteArray();
        QTest::newRow("not a picture") << QByteArray("just some text\n") << QByteArray();
        // A profile chunk of a PNG that holds no profile the engine reads.
        QByteArray broken = encoded(picture, "png");
        const qsizetype chunk = broken.indexOf("iCCP");
        // indexOf() gives -1 when the chunk is absent; stopping here keeps the change below from
        // hitting an unrelated byte.
        QVERIFY(chunk > 0);
        // The index counts from the chunk's type, so past its 4 letters this inverts the byte at
        // offset 26 of the chunk's data. The length stays right, but the chunk's CRC no longer
        // matches.
        broken[chunk + 30] = char(~broken[chunk + 30]);
        QTest::newRow("damaged profile chunk") << broken << QByteArray();
    }

    void readFromFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, icc);
        // The names carry no suffix ("png", "jpeg"), so the kind of file has to be found from its
        // content.
        const QString file = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(writeFile(file, bytes));
        const ColourProfile profile = metadata::readColourProfile(file);
        QCOMPARE(profile.icc(), icc);
        QCOMPARE(profile.space(),
                 icc.isEmpty() ? ColourProfile::Space::None : ColourProfile::Space::Rgb);
    }

    void missingFileHasNoProfile()
    {
        QVERIFY(metadata::readColourProfile(m_dir.filePath(QStringLiteral("none.png"))).isEmpty());
    }

    // The chunk goes in where PNG readers find it, only where it fits.
    void profileChunkOfAPng_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("space"); // of the profile: a QColorSpace::NamedColorSpace
        QTest::addColumn<bool>("added");

        const QColorSpace none;
        QTest::newRow("colour") << tagged(QImage::Format_RGB32, none) << int(QColorSpace::AdobeRgb)
                                << true;
        QTest::newRow("colour and alpha")
            << tagged(QImage::Format_ARGB32, none) << int(QColorSpace::ProPhotoRgb) << true;
        // A palette's entries are RGB colours, so an RGB profile fits although the pixels are
        // indices.
        QTest::newRow("palette") << tagged(QImage::Format_Indexed8, none)
                                 << int(QColorSpace::DisplayP3) << true;
        // The profile of a grey PNG has to be a grey one.
        QTest::newRow("grey picture, colour profile")
            << tagged(QImage::Format_Grayscale8, none) << int(QColorSpace::DisplayP3) << false;
        QTest::newRow("one that has a profile already")
            << tagged(QImage::Format_RGB32, QColorSpace(QColorSpace::SRgb))
            << int(QColorSpace::DisplayP3) << false;
    }

    void profileChunkOfAPng()
    {
        QFETCH(QImage, picture);
        QFETCH(int, space);
        QFETCH(bool, added);
        const QColorSpace wanted{QColorSpace::NamedColorSpace(space)};
        const ColourProfile profile = ColourProfile::fromIcc(wanted.iccProfile());
        // Checked first, so that an empty result in the refused rows cannot come from a profile
        // that failed to load.
        QCOMPARE(profile.space(), ColourProfile::Space::Rgb);
        const QByteArray png = encoded(picture, "png");
        const QByteArray carrying = metadata::pngWithColourProfile(png, profile);
        // An empty array is how pngWithColourProfile() refuses.
        QCOMPARE(!carrying.isEmpty(), added);
        if (!added)
            return;
        QImage read = QImage::fromData(carrying, "png");
        QCOMPARE(read.colorSpace(), wanted);
        // With the label taken off, the comparison is about the pixels alone: adding the chunk
        // must not change them.
        read.setColorSpace({});
        QCOMPARE(read.convertToFormat(QImage::Format_ARGB32),
                 QImage::fromData(png, "png").convertToFormat(QImage::Format_ARGB32));
        // Data that does not begin as a PNG is refused, even with a profile that was just
        // accepted.
        QVERIFY(metadata::pngWithColourProfile(QByteArray("GIF89a"), profile).isEmpty());
    }

    // Colours described by a profile, as a viewer shows them on an sRGB
    // screen: Qt's own transform gives the same within rounding.
    void coloursInSrgb_data()
    {
        QTest::addColumn<int>("space");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("Display P3") << int(QColorSpace::DisplayP3) << QImage::Format_RGB32;
        QTest::newRow("ROMM with alpha") << int(QColorSpace::ProPhotoRgb) << QImage::Format_ARGB32;
        QTest::newRow("sRGB") << int(QColorSpace::SRgb) << QImage::Format_RGB888;
    }

    void coloursInSrgb()
    {
        QFETCH(int, space);
        QFETCH(QImage::Format, format);
        const QColorSpace source{QColorSpace::NamedColorSpace(space)};
        QImage picture(64, 4, QImage::Format_ARGB32);
        // Hue runs from 0 to 315 along x, below the limit of 360. Down the four rows saturation
        // falls from 255 to 75 and opacity from 255 to 135, so pale and translucent colours are
        // covered too.
        for (int x = 0; x < 64; ++x) {
            for (int y = 0; y < 4; ++y)
                picture.setPixel(x, y,
                                 QColor::fromHsv(x * 5, 255 - y * 60, 255, 255 - y * 40).rgba());
        }
        // Converted before it is labelled, so the numbers stay as drawn and are then read as
        // colours of the source space. RGB32 and RGB888 drop the opacity here.
        picture = picture.convertToFormat(format);
        picture.setColorSpace(source);
        const ColourProfile profile = ColourProfile::fromIcc(source.iccProfile());
        const QImage srgb = profile.toSrgb(picture).convertToFormat(QImage::Format_ARGB32);
        const QImage expected = picture.convertedToColorSpace(QColorSpace(QColorSpace::SRgb))
                                    .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(srgb.size(), picture.size());
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 64; ++x) {
                const QRgb p = srgb.pixel(x, y);
                const QRgb q = expected.pixel(x, y);
                // A profile says nothing about opacity, so it has to match exactly, while each
                // colour channel may be off by 2: 200 against 202 passes, 203 does not.
                QCOMPARE(qAlpha(p), qAlpha(q));
                QVERIFY2(qAbs(qRed(p) - qRed(q)) <= 2 && qAbs(qGreen(p) - qGreen(q)) <= 2 &&
                             qAbs(qBlue(p) - qBlue(q)) <= 2,
                         qPrintable(QStringLiteral("%1,%2: %3 against %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(QColor(p).name(), QColor(q).name())));
            }
        }
    }

    void noProfileNoColours()
    {
        const QImage picture = tagged(QImage::Format_RGB32, {});
        // Without a profile the result is a null image, not the picture unchanged, so a caller can
        // tell that nothing was converted.
        QVERIFY(ColourProfile().toSrgb(picture).isNull());
        QVERIFY(ColourProfile::fromIcc("not a profile").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestColourProfile)
#include "tst_colourprofile.moc"
