#include "facefinder.h"

#include "imagelist/imagefiles.h"
#include "platform/filenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace faces {

namespace {

// The longer side of the copy searched, the steps between the window sizes
// tried and the smallest window: measured on two cores for a 12-megapixel
// photo within half a second, decoding included, with every face of the
// test photographs found. Faces smaller than 3 % of the picture's longer
// side are left out.
constexpr int searchSide = 1000;
constexpr double scaleStep = 1.2;
constexpr int smallestFace = 30;
// How many neighbouring hits make a face: fewer let arms and hands in.
constexpr int frontalNeighbours = 5;
constexpr int profileNeighbours = 5;
// Found boxes cover brows to mouth; the margin takes in hair, chin and ears.
constexpr double margin = 0.25;
// Two boxes are one face when their overlap covers this much of the smaller.
constexpr double sameFace = 0.4;

// The frontal cascade of Haar features finds the most faces (its sibling of
// local binary patterns missed some in the test photographs). The profile
// cascade, which runs twice, is the one of local binary patterns: several
// times as fast as its Haar counterpart, and no face of the test
// photographs was lost with it.
const char frontalFile[] = "haarcascades/haarcascade_frontalface_default.xml";
const char profileFile[] = "lbpcascades/lbpcascade_profileface.xml";

// The cascades of one thread: OpenCV's classifiers keep scratch state while
// they search, so threads do not share them.
class Cascades
{
public:
    // Empty when both loaded; otherwise why not.
    QString load(const QString &folder)
    {
        if (QString error = loadOne(m_frontal, folder, QString::fromLatin1(frontalFile));
            !error.isEmpty())
            return error;
        return loadOne(m_profile, folder, QString::fromLatin1(profileFile));
    }

    // Boxes of the faces in an 8-bit grey picture, in its pixels.
    std::vector<cv::Rect> search(const cv::Mat &grey)
    {
        const cv::Size smallest(smallestFace, smallestFace);
        std::vector<cv::Rect> found;
        m_frontal.detectMultiScale(grey, found, scaleStep, frontalNeighbours, 0, smallest);
        std::vector<cv::Rect> profiles;
        m_profile.detectMultiScale(grey, profiles, scaleStep, profileNeighbours, 0, smallest);
        found.insert(found.end(), profiles.begin(), profiles.end());
        // The profile cascade knows faces turned one way; the mirrored
        // picture shows it those turned the other way.
        cv::Mat mirrored;
        cv::flip(grey, mirrored, 1);
        m_profile.detectMultiScale(mirrored, profiles, scaleStep, profileNeighbours, 0, smallest);
        for (const cv::Rect &box : profiles)
            found.emplace_back(grey.cols - box.x - box.width, box.y, box.width, box.height);
        return found;
    }

private:
    static QString loadOne(cv::CascadeClassifier &cascade, const QString &folder,
                           const QString &name)
    {
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo::exists(path))
            //: %1 is the path of a file of face data that the program needs.
            return QCoreApplication::translate("faces::FaceFinder",
                                               "The face data %1 is missing. Install the package "
                                               "\"opencv-data\".")
                .arg(QDir::toNativeSeparators(path));
        bool loaded = false;
        try {
            loaded = cascade.load(QFile::encodeName(path).toStdString());
        } catch (const cv::Exception &) {
            loaded = false;
        }
        if (!loaded || cascade.empty())
            //: %1 is the path of a file of face data that the program needs.
            return QCoreApplication::translate("faces::FaceFinder",
                                               "The face data %1 cannot be read.")
                .arg(QDir::toNativeSeparators(path));
        return {};
    }

    cv::CascadeClassifier m_frontal;
    cv::CascadeClassifier m_profile;
};

// The loaded cascades of this thread, kept for its next pictures.
std::variant<Cascades *, QString> threadCascades(const QString &folder)
{
    thread_local std::unique_ptr<Cascades> cascades;
    thread_local QString loadedFrom;
    if (cascades && loadedFrom == folder)
        return cascades.get();
    cascades.reset();
    auto fresh = std::make_unique<Cascades>();
    if (QString error = fresh->load(folder); !error.isEmpty())
        return error;
    cascades = std::move(fresh);
    loadedFrom = folder;
    return cascades.get();
}

// The picture upright, no larger than the search needs, and its size as
// viewers show it. The JPEG reader decodes straight to a smaller size (and
// much faster); other formats decode whole, then shrink.
struct Reduced
{
    QImage image;
    QSize original;
    QString error;
};

QSize searchSize(QSize original)
{
    if (std::max(original.width(), original.height()) <= searchSide)
        return original;
    return original.scaled(searchSide, searchSide, Qt::KeepAspectRatio).expandedTo({1, 1});
}

Reduced readReduced(const QString &path)
{
    Reduced reduced;
    if (reduced.error = imagelist::refusalReason(platform::FileName(path));
        !reduced.error.isEmpty())
        return reduced;
    if (imagelist::needsOwnDecoder(path)) {
        auto decoded = imagelist::readImage(path);
        if (auto *error = std::get_if<QString>(&decoded)) {
            reduced.error = *error;
            return reduced;
        }
        QImage &image = std::get<QImage>(decoded);
        reduced.original = image.size();
        const QSize size = searchSize(image.size());
        reduced.image = size == image.size()
                            ? std::move(image)
                            : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return reduced;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reduced.error = imagelist::checkDecodeBudget(reader); !reduced.error.isEmpty())
        return reduced;
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    reduced.original = turned ? reader.size().transposed() : reader.size();
    const QSize size = searchSize(reduced.original);
    if (reader.format() == "jpeg" && size != reduced.original) // it scales before it turns
        reader.setScaledSize(turned ? size.transposed() : size);
    QImage image = reader.read();
    if (image.isNull()) {
        reduced.error = reader.errorString();
        return reduced;
    }
    if (!reduced.original.isValid())
        reduced.original = image.size();
    reduced.image = image.size() == searchSize(reduced.original)
                        ? std::move(image)
                        : image.scaled(searchSize(reduced.original), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
    return reduced;
}

bool oneFace(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    if (both.isEmpty())
        return false;
    const qint64 overlap = qint64(both.width()) * both.height();
    const qint64 smaller = std::min(qint64(a.width()) * a.height(), qint64(b.width()) * b.height());
    return double(overlap) >= sameFace * double(smaller);
}

// Boxes that show one face become the box around them all.
QList<QRect> merged(QList<QRect> boxes)
{
    for (bool changed = true; changed;) {
        changed = false;
        for (qsizetype i = 0; i < boxes.size() && !changed; ++i) {
            for (qsizetype j = i + 1; j < boxes.size(); ++j) {
                if (oneFace(boxes[i], boxes[j])) {
                    boxes[i] = boxes[i].united(boxes[j]);
                    boxes.removeAt(j);
                    changed = true;
                    break;
                }
            }
        }
    }
    return boxes;
}

// A box of the searched copy in the original's pixels, with the margin.
QRect onOriginal(const QRect &box, QSize searched, QSize original)
{
    const double fx = double(original.width()) / searched.width();
    const double fy = double(original.height()) / searched.height();
    const double grownX = margin * box.width();
    const double grownY = margin * box.height();
    const int left = int(std::floor((box.x() - grownX) * fx));
    const int top = int(std::floor((box.y() - grownY) * fy));
    const int right = int(std::ceil((box.x() + box.width() + grownX) * fx));
    const int bottom = int(std::ceil((box.y() + box.height() + grownY) * fy));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))
        .intersected(QRect(QPoint(0, 0), original));
}

} // namespace

QString defaultCascadeFolder()
{
    return QStringLiteral("/usr/share/opencv4");
}

std::variant<QList<QRect>, QString> findFaces(const QString &path, const QString &cascadeFolder)
{
    auto cascades = threadCascades(cascadeFolder);
    if (auto *error = std::get_if<QString>(&cascades))
        return *error;
    const Reduced reduced = readReduced(path);
    if (!reduced.error.isEmpty())
        return reduced.error;
    const QImage grey = reduced.image.convertToFormat(QImage::Format_Grayscale8);
    // OpenCV reads the pixels in place; the picture outlives the search.
    const cv::Mat pixels(grey.height(), grey.width(), CV_8UC1,
                         const_cast<uchar *>(grey.constBits()), size_t(grey.bytesPerLine()));
    std::vector<cv::Rect> found;
    try {
        cv::Mat levelled;
        cv::equalizeHist(pixels, levelled);
        found = std::get<Cascades *>(cascades)->search(levelled);
    } catch (const cv::Exception &failure) {
        //: %1 is the face detector's own explanation, in English.
        return QCoreApplication::translate("faces::FaceFinder", "The search for faces failed: %1")
            .arg(QString::fromStdString(failure.msg));
    }
    QList<QRect> boxes;
    for (const cv::Rect &box : found)
        boxes.append(QRect(box.x, box.y, box.width, box.height));
    QList<QRect> faces;
    for (const QRect &box : merged(boxes))
        faces.append(onOriginal(box, grey.size(), reduced.original));
    // The detector's threads hand out their hits in any order: reading
    // order, so a picture searched twice gives its regions alike.
    std::sort(faces.begin(), faces.end(), [](const QRect &a, const QRect &b) {
        return std::tuple(a.top(), a.left(), a.width(), a.height()) <
               std::tuple(b.top(), b.left(), b.width(), b.height());
    });
    return faces;
}

QList<QRect> withFaces(const QList<QRect> &areas, const QList<QRect> &faces)
{
    const auto size = [](const QRect &rect) { return qint64(rect.width()) * rect.height(); };
    QList<QRect> result = areas;
    for (const QRect &face : faces) {
        if (face.isEmpty())
            continue;
        qint64 covered = 0;
        for (const QRect &area : areas)
            covered = std::max(covered, size(area.intersected(face)));
        if (2 * covered < size(face))
            result.append(face);
    }
    return result;
}

} // namespace faces
