#include "imagefiles.h"

#include "heifpicture.h"
#include "pictureheaders.h"

#include "platform/filenames.h"
#include "platform/memory.h"
#include "platform/oserror.h"

#include <QBuffer>
#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imagelist {

namespace {

// Room for 250 megapixels at 8 bits a channel, 125 at 16: well past what
// cameras make, well short of what a hostile file can ask for.
constexpr qint64 DecodeCeiling = qint64(1) << 30;

QString notRegular()
{
    //: Why a folder, pipe, socket or device is not taken as a picture.
    return QCoreApplication::translate("imagelist::ImageFiles", "Not a regular file");
}

// Qt's own guard stops at 128 MB, about 33 megapixels: less than many
// cameras take. Ours is checked before decoding, with the memory at hand.
void raiseAllocationLimit()
{
    static const bool raised = [] {
        QImageReader::setAllocationLimit(int(DecodeCeiling >> 20));
        return true;
    }();
    Q_UNUSED(raised)
}

// Why what lies at the path is no picture to add: the system's message
// when it cannot be reached, "Not a regular file" for anything but a
// regular file or a link to one.
QString notAPictureFile(const QByteArray &native)
{
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return platform::systemErrorMessage(errno);
    return S_ISREG(st.st_mode) ? QString() : notRegular();
}

// Opens a file for decoding without ever blocking: a pipe or a device named
// like a picture is refused before anything reads from it.
QString openRegular(const QString &path, QFile &file)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A socket refuses to open at all; say what it is rather than why.
        const int error = errno;
        const QString reason = notAPictureFile(native);
        return reason.isEmpty() ? platform::systemErrorMessage(error) : reason;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return notRegular();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
}

// Whether a JPEG's frame header names four components (CMYK or YCCK).
// Walks the markers from the start of the file and leaves it there.
bool isFourComponentJpeg(QIODevice &file)
{
    bool four = false;
    uchar head[2];
    if (file.read(reinterpret_cast<char *>(head), 2) == 2 && head[0] == 0xFF && head[1] == 0xD8) {
        uchar marker[4];
        while (file.read(reinterpret_cast<char *>(marker), 4) == 4 && marker[0] == 0xFF) {
            const int type = marker[1];
            const int length = (marker[2] << 8) | marker[3];
            // Every start-of-frame marker but DHT (C4), JPG (C8) and DAC (CC).
            if (type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC) {
                char frame[6];
                four = file.read(frame, 6) == 6 && uchar(frame[5]) == 4;
                break;
            }
            if (type == 0xDA || length < 2 || !file.seek(file.pos() + length - 2))
                break;
        }
    }
    file.seek(0);
    return four;
}

bool isDeepFormat(QImage::Format format)
{
    return format == QImage::Format_RGBA64 || format == QImage::Format_RGBX64 ||
           format == QImage::Format_RGBA64_Premultiplied || format == QImage::Format_Grayscale16;
}

bool mayHaveAlpha(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Invalid:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return true; // a colour table can hold transparent entries
    default:
        return QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
    }
}

// Refuses, before a byte is decoded, a picture whose decoded size passes
// the budget; "decompression bombs" are a few KB on disk.
QString checkBudget(QSize size, qint64 bytesPerPixel)
{
    const qint64 needed = qint64(size.width()) * size.height() * bytesPerPixel;
    const qint64 budget = decodeBudget();
    if (needed <= budget)
        return {};
    //: %1 x %2 are the picture's width and height in pixels; %3 and %4 are megabytes.
    return QCoreApplication::translate("imagelist::ImageFiles",
                                       "The picture is too large to open: %1 x %2 pixels would "
                                       "take %3 MB of memory, more than the %4 MB that can be "
                                       "spared.")
        .arg(size.width())
        .arg(size.height())
        .arg(needed >> 20)
        .arg(budget >> 20);
}

QString checkBudget(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!size.isValid())
        return {}; // Qt's own allocation guard still applies
    return checkBudget(size, isDeepFormat(reader.imageFormat()) ? 8 : 4);
}

// How many bytes at a file's start tell whether it is HEIF: the file type
// box with the brands it names.
constexpr qint64 HeifHead = 64;

bool isWebp(QIODevice &device)
{
    const QByteArray head = device.peek(12);
    return head.startsWith("RIFF") && head.mid(8) == "WEBP";
}

// What an EXIF orientation asks, in the order Qt's readers apply it.
QImageIOHandler::Transformations exifTransformation(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

// Mirrored first, then turned a quarter clockwise, as Qt's readers do.
QImage transformed(QImage image, QImageIOHandler::Transformations turn)
{
    image = std::move(image).mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                                      turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// An open picture with its reader, checked against the budget; the facts
// that the headers tell.
class Picture
{
public:
    QString open(const QString &path, ImageFacts &facts)
    {
        raiseAllocationLimit();
        if (QString error = openRegular(path, m_file); !error.isEmpty())
            return error;
        // Decoders call it an unknown format.
        if (m_file.size() == 0)
            //: Why a picture cannot be read: its file holds no bytes at all.
            return QCoreApplication::translate("imagelist::ImageFiles", "The file is empty.");
        if (isHeif(m_file.peek(HeifHead))) {
            m_heif = std::make_unique<HeifPicture>();
            if (QString error = m_heif->open(m_file, facts); !error.isEmpty())
                return error;
            return checkBudget(facts.size, m_heif->isDeep() ? 8 : 4);
        }
        QIODevice *source = &m_file;
        const BmpLayout bmp = examineBmp(m_file);
        facts.bmpVariant = bmp.isBmp && !bmp.plainForTool;
        m_bmpDecoder = bmp.isBmp;
        // Qt's BMP decoder refuses a large one without a reason; ours is
        // the budget's.
        if (bmp.size.isValid()) {
            if (QString error = checkBudget(bmp.size, 4); !error.isEmpty())
                return error;
        }
        if (bmp.embeddedStart >= 0 && m_file.seek(bmp.embeddedStart)) {
            m_bmpDecoder = false;
            // Qt's BMP decoder refuses these; the stream inside is a picture
            // of its own.
            m_embedded.setData(m_file.read(bmp.embeddedLength));
            m_embedded.open(QIODevice::ReadOnly);
            source = &m_embedded;
        }
        facts.endsEarly = bmp.endsEarly || jpegEndsEarly(*source) || gifEndsEarly(*source);
        facts.cmyk = isFourComponentJpeg(*source);
        // Qt's TIFF decoder reads none of such a file and cannot say why.
        if (tiffEndsEarly(*source))
            return endsEarlyMessage();
        facts.toolMisreads = isWebp(*source);
        // Qt's WebP decoder leaves the EXIF orientation out.
        m_ownTurn = exifTransformation(webpOrientation(*source));
        // The decoder goes by the content: every type the list takes says
        // what it is in its first bytes, and a PNG named ".jpg" still opens.
        m_reader.setDevice(source);
        m_reader.setAutoTransform(true);
        // Asked first: the TIFF decoder counts one page only once its size was read.
        facts.severalFrames = m_reader.imageCount() > 1;
        if (QString error = checkBudget(m_reader); !error.isEmpty())
            return error;
        if (!m_reader.canRead())
            return m_reader.errorString();
        facts.oriented = isTurned();
        facts.deep = isDeepFormat(m_reader.imageFormat());
        facts.mayBeTransparent = mayHaveAlpha(m_reader.imageFormat());
        facts.size = m_reader.size();
        if (transformation().testFlag(QImageIOHandler::TransformationRotate90))
            facts.size.transpose();
        return {};
    }

    // Whether the picture is stored turned or mirrored with a tag to undo
    // it. HEIF's own properties are not told: libheif applies them.
    bool isTurned() const { return transformation() != QImageIOHandler::TransformationNone; }

    QString errorString() const { return m_heif ? m_heif->errorString() : m_reader.errorString(); }

    QImage read()
    {
        if (m_heif)
            return m_heif->read();
        QImage image;
        if (m_bmpDecoder) {
            // Qt's BMP decoder fills the picture it is given, and leaves
            // what a cut file lacks as the memory held it: blank, so the
            // list and the tool see one and the same picture.
            const QSize size = m_reader.size();
            image = QImage(size.width(), std::abs(size.height()), m_reader.imageFormat());
            image.fill(0);
        }
        if (!m_reader.read(&image))
            return {};
        return m_ownTurn == QImageIOHandler::TransformationNone
                   ? image
                   : transformed(std::move(image), m_ownTurn);
    }

private:
    QImageIOHandler::Transformations transformation() const
    {
        return m_ownTurn != QImageIOHandler::TransformationNone ? m_ownTurn
                                                                : m_reader.transformation();
    }

    QFile m_file; // read by the decoders below as long as they live
    QBuffer m_embedded;
    QImageReader m_reader;
    std::unique_ptr<HeifPicture> m_heif;
    // What the picture asks beyond what Qt's reader applies.
    QImageIOHandler::Transformations m_ownTurn = QImageIOHandler::TransformationNone;
    bool m_bmpDecoder = false;
};

std::variant<QImage, QString> decodeFirstFrame(const QString &path, ImageFacts *facts)
{
    Picture picture;
    ImageFacts found;
    if (QString error = picture.open(path, found); !error.isEmpty())
        return error;
    QImage image = picture.read();
    if (image.isNull())
        return picture.errorString();
    if (facts) {
        *facts = found;
        facts->size = image.size();
        facts->oriented = picture.isTurned();
        facts->deep = isDeepFormat(image.format());
    }
    return image;
}

// Whether a folder's entry is listed: pipes, sockets and devices block or
// make no sense as pictures, and a link to nothing is nothing; links to
// regular files stay. A name that cannot be opened or looked at (its path
// too long, say) goes on, for the list to refuse with a word.
bool isListedEntry(const platform::FileName &file)
{
    if (!file.isOpenable())
        return true;
    struct stat st;
    if (::stat(file.native().constData(), &st) != 0)
        return errno != ENOENT;
    return S_ISREG(st.st_mode);
}

} // namespace

QString pictureWarning(const ImageFacts &facts)
{
    if (!facts.endsEarly)
        return {};
    //: Shown beside a picture in the list, after its name.
    return QCoreApplication::translate(
        "imagelist::ImageFiles", "the picture's data ends early; only part of it can be read");
}

bool isImageFile(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return false;
    const QString extension = path.mid(dot).toLower();
    static const QStringList accepted = {
        QStringLiteral(".png"),  QStringLiteral(".jpg"),  QStringLiteral(".jpeg"),
        QStringLiteral(".gif"),  QStringLiteral(".bmp"),  QStringLiteral(".tif"),
        QStringLiteral(".tiff"), QStringLiteral(".webp"), QStringLiteral(".heic"),
        QStringLiteral(".heif"), QStringLiteral(".avif")};
    return accepted.contains(extension);
}

QString refusalReason(const platform::FileName &name)
{
    if (!name.isOpenable())
        return QCoreApplication::translate(
            "imagelist::ImageFiles", "The name is not valid UTF-8 and no link to it could be made");
    return notAPictureFile(name.native());
}

bool needsOwnDecoder(const QString &path)
{
    QFile file;
    if (!openRegular(path, file).isEmpty())
        return false; // Qt's reader says why as well
    return isHeif(file.peek(HeifHead)) || webpOrientation(file) > 1;
}

QString checkDecodeBudget(QImageReader &reader)
{
    raiseAllocationLimit();
    return checkBudget(reader);
}

qint64 decodeBudget()
{
    // Half of what is at hand leaves room for the copies a conversion makes
    // and for everything else running.
    const qint64 available = platform::availableMemory();
    return available > 0 ? std::min(DecodeCeiling, available / 2) : DecodeCeiling;
}

std::variant<ImageFacts, QString> inspectImage(const QString &path)
{
    ImageFacts facts;
    const std::variant<QImage, QString> decoded = decodeFirstFrame(path, &facts);
    if (const QString *error = std::get_if<QString>(&decoded))
        return *error;
    return facts;
}

std::variant<ImageFacts, QString> probeImage(const QString &path)
{
    Picture picture;
    ImageFacts facts;
    if (QString error = picture.open(path, facts); !error.isEmpty())
        return error;
    return facts;
}

std::variant<QSize, QString> decodeImageSize(const QString &path)
{
    const std::variant<ImageFacts, QString> inspected = inspectImage(path);
    if (const QString *error = std::get_if<QString>(&inspected))
        return *error;
    return std::get<ImageFacts>(inspected).size;
}

std::variant<QImage, QString> readImage(const QString &path)
{
    return decodeFirstFrame(path, nullptr);
}

QList<platform::FileName> folderImageFiles(const platform::FileName &folder)
{
    struct Entry
    {
        QString name; // for the order
        platform::FileName file;
    };
    QList<Entry> entries;
    // Read as bytes: Qt's own listing leaves out names that are not valid
    // UTF-8, which old archives are full of.
    DIR *dir = ::opendir(folder.native().constData());
    if (!dir)
        return {};
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const QString decoded = platform::decodeNativePath(name);
        if (!isImageFile(decoded))
            continue;
        const platform::FileName file = folder.child(name);
        if (isListedEntry(file))
            entries.append({decoded, file});
    }
    ::closedir(dir);

    // In the C locale the collator compares code points and ignores the
    // numeric mode, so it takes English rules there.
    const QLocale locale =
        QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(entries.begin(), entries.end(), [&collator](const Entry &a, const Entry &b) {
        const int order = collator.compare(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });

    QList<platform::FileName> files;
    files.reserve(entries.size());
    for (const Entry &entry : std::as_const(entries))
        files << entry.file;
    return files;
}

QList<platform::FileName> droppedImageFiles(const QList<platform::FileName> &names)
{
    QList<platform::FileName> files;
    for (const platform::FileName &name : names) {
        if (QFileInfo(name.openable()).isDir())
            files += folderImageFiles(name);
        else if (isImageFile(name.path()))
            files << name;
    }
    return files;
}

QString countText(int count)
{
    // One file is always "1 file"; every other count takes the plural forms
    // of the translation.
    if (count == 1) {
        //: How many pictures the list holds, in the status bar.
        return QCoreApplication::translate("imagelist::ImageFiles", "1 file");
    }
    //: How many pictures the list holds, in the status bar; never one.
    return QCoreApplication::translate("imagelist::ImageFiles", "%n files", nullptr, count);
}

} // namespace imagelist
