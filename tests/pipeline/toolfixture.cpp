/*
 * Gives the pipeline's tests their working folders, ready-made jobs and ways to judge the pictures
 * that come out. setUpTool() has to run first: it sets the paths that job() and
 * privateFolderEntries() use, whereas standIn() needs just the temporary folder. The free
 * functions keep no state and compare or decode results.
 */
#include "toolfixture.h"

#include "heiffiles.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTransform>

#include <algorithm>

using namespace pipeline;

bool ToolFixture::setUpTool()
{
    m_toolFolder = path(QStringLiteral("tool"));
    m_tempFolder = path(QStringLiteral("private"));
    m_input = path(QStringLiteral("input.png"));
    // The steps run in this order and stop at the first failure, whose message is kept; the link
    // needs the tool folder made before it.
    const char *failed = !m_dir.isValid()               ? "no temporary folder"
                         : !QDir().mkpath(m_toolFolder) ? "no tool folder"
                         : !QDir().mkpath(m_tempFolder) ? "no private folder"
                         : !QFile::link(QStringLiteral(GMIC_EXECUTABLE), toolProgram(m_toolFolder))
                             ? "no link to the tool"
                         : !photoLike(97, 61).save(m_input) ? "no input picture"
                                                            : nullptr;
    if (failed)
        qWarning("%s", failed);
    return failed == nullptr;
}

QStringList ToolFixture::privateFolderEntries() const
{
    // Without Hidden and System, dot files and broken links would go unnoticed. An empty list
    // means an empty folder.
    return QDir(m_tempFolder)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

QString ToolFixture::standIn(const QString &name, const QByteArray &script)
{
    const QString folder = path(name);
    QDir().mkpath(folder);
    const QString program = toolProgram(folder);
    writeFile(program, "#!/bin/sh\n" + script);
    // The script must be executable to be started as a program.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

ConversionJob ToolFixture::job(const QString &input, const QString &output, Effect effect,
                               int scale) const
{
    // Filled by position: the paths are all strings, so swapping two would still compile.
    return {input, output, effect, scale, m_toolFolder, m_tempFolder, {}};
}

// Both pictures must have the same size and at least one pixel. Channel differences of 10, 4 and 0
// count as 10; beside one equal pixel the mean is 5. Opacity is ignored.
double distance(const QImage &a, const QImage &b)
{
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            sum += std::max(
                {qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
        }
    }
    return sum / (qreal(first.width()) * first.height());
}

bool isOpaque(const QImage &image)
{
    // In this format a line can be read as QRgb values, and pictures without an alpha channel get
    // 255.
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

bool isHeifName(const QString &file)
{
    // Case matters: "a.HEIC" is not recognised.
    return file.endsWith(QStringLiteral(".heic")) || file.endsWith(QStringLiteral(".avif"));
}

QImage viewed(const QString &file)
{
    if (isHeifName(file))
        return readHeif(file);
    const QImage stored(file);
    // A quarter turn clockwise, which swaps width and height.
    return file.endsWith(QStringLiteral("turned.webp"))
               ? stored.transformed(QTransform().rotate(90))
               : stored;
}

bool magick(const QStringList &arguments)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"), arguments);
    // False as well when the program cannot be started or takes over two minutes.
    return convert.waitForFinished(120000) && convert.exitCode() == 0;
}
