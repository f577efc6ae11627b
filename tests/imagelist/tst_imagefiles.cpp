#include "imagelist/imagefiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace imagelist;

class TestImageFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Makes a picture with ImageMagick, as the formats' own tools would.
    void magick(const QStringList &arguments)
    {
        QProcess convert;
        convert.start(QStringLiteral("convert"), arguments);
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
        for (const char *p :
             {"/a/b.png", "/a/b.jpg", "/a/b.jpeg", "/a/b.gif", "/a/b.bmp", "/a/b.tif", "/a/b.tiff",
              "/a/B.JPG", "/a/b.TiFf", "/a/.hidden.png", "b.png"})
            QTest::newRow(p) << QString::fromLatin1(p) << true;
        for (const char *p :
             {"/a/b.webp", "/a/b.png.txt", "/a/b", "/a.png/b", "/a/b.", "/a/png", "/a/b.pngx", ""})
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
        QTest::addColumn<QStringList>("make"); // ImageMagick arguments; the file is the last
        QTest::addColumn<QSize>("size");

        QTest::newRow("TIFF") << QStringList{"-size", "41x31", "gradient:red-blue", "a.tif"}
                              << QSize(41, 31);
        QTest::newRow("animated GIF")
            << QStringList{"-size",   "42x32", "-delay", "10",      "xc:red",
                           "xc:blue", "-loop", "0",      "anim.gif"}
            << QSize(42, 32);
        QTest::newRow("16-bit PNG")
            << QStringList{"-size", "43x33", "gradient:red-blue", "-depth", "16", "png48:deep.png"}
            << QSize(43, 33);
        QTest::newRow("interlaced PNG")
            << QStringList{"-size", "44x34", "gradient:", "-interlace", "PNG", "interlaced.png"}
            << QSize(44, 34);
        QTest::newRow("progressive JPEG") << QStringList{"-size",      "45x35", "gradient:red-blue",
                                                         "-interlace", "JPEG",  "progressive.jpg"}
                                          << QSize(45, 35);
        QTest::newRow("CMYK JPEG") << QStringList{"-size",       "46x36", "gradient:red-blue",
                                                  "-colorspace", "CMYK",  "cmyk.jpeg"}
                                   << QSize(46, 36);
        QTest::newRow("RLE BMP") << QStringList{"-size", "47x37",     "gradient:", "-colors",
                                                "16",    "-compress", "RLE",       "bmp3:rle.bmp"}
                                 << QSize(47, 37);
        QTest::newRow("PNG named JPG")
            << QStringList{"-size", "48x38", "xc:green", "png:wrong.jpg"} << QSize(48, 38);
    }

    void decodes()
    {
        QFETCH(QStringList, make);
        QFETCH(QSize, size);
        QStringList arguments = make;
        QString file = arguments.takeLast();
        const qsizetype colon = file.indexOf(u':');
        arguments << file.left(colon + 1) + path(file.mid(colon + 1));
        file = path(file.mid(colon + 1));
        magick(arguments);

        if (file.endsWith(QStringLiteral(".bmp"))) {
            QFile bmp(file);
            QVERIFY(bmp.open(QIODevice::ReadOnly));
            const QByteArray header = bmp.read(34);
            QVERIFY2(header.at(30) == 1 || header.at(30) == 2, "the fixture is not RLE");
        }
        const auto decoded = decodeImageSize(file);
        if (const QString *error = std::get_if<QString>(&decoded))
            QFAIL(qPrintable(*error));
        QCOMPARE(std::get<QSize>(decoded), size);
    }

    void refusesWhatIsNotAPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("text") << QByteArray("this is no picture\n");
        QTest::newRow("truncated PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
    }

    void refusesWhatIsNotAPicture()
    {
        QFETCH(QByteArray, bytes);
        const QString file = path(QStringLiteral("bad-%1.png").arg(QTest::currentDataTag()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        const auto decoded = decodeImageSize(file);
        QVERIFY(std::holds_alternative<QString>(decoded));
        QVERIFY(!std::get<QString>(decoded).isEmpty());
    }

    void aTruncatedPhotoIsRefused()
    {
        const QString whole = path(QStringLiteral("whole.png"));
        magick({"-size", "300x200", "plasma:", whole});
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray half = in.readAll().left(in.size() / 2);
        const QString cut = path(QStringLiteral("cut.png"));
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(half);
        out.close();
        QVERIFY(std::holds_alternative<QString>(decodeImageSize(cut)));
    }

    void folderWalk()
    {
        QTemporaryDir dir;
        const QStringList files = {"a.png", ".hidden.png", "B.JPG", "c.txt", "noext", "d.tiff"};
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub.png")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        QFile inner(dir.filePath(QStringLiteral("sub/inner.png")));
        QVERIFY(inner.open(QIODevice::WriteOnly));

        const QStringList found = folderImageFiles(dir.path());
        QCOMPARE(QSet<QString>(found.cbegin(), found.cend()),
                 QSet<QString>({dir.filePath("a.png"), dir.filePath(".hidden.png"),
                                dir.filePath("B.JPG"), dir.filePath("d.tiff")}));
        // With or without a trailing separator, the same paths.
        QCOMPARE(folderImageFiles(dir.path() + u'/'), found);
        QVERIFY(folderImageFiles(dir.filePath(QStringLiteral("missing"))).isEmpty());
    }

    void countTexts()
    {
        QCOMPARE(countText(0), QStringLiteral("0 files"));
        QCOMPARE(countText(1), QStringLiteral("1 file"));
        QCOMPARE(countText(2), QStringLiteral("2 files"));
    }
};

QTEST_GUILESS_MAIN(TestImageFiles)
#include "tst_imagefiles.moc"
