#include "batchchoices.h"

#include "batchfolders.h"
#include "conversion.h"

#include <QFileInfo>

#include <algorithm>

namespace pipeline {

QRect PictureRegion::onPicture(QSize picture) const
{
    if (!percent)
        return rect.toRect();
    const double x = picture.width() / 100.0;
    const double y = picture.height() / 100.0;
    QRect area =
        QRectF(rect.x() * x, rect.y() * y, rect.width() * x, rect.height() * y).toAlignedRect();
    // A sliver that starts on a pixel's edge and is too thin to reach the
    // next one still covers that pixel: an empty area would pixelate nothing.
    area.setWidth(std::max(area.width(), 1));
    area.setHeight(std::max(area.height(), 1));
    return area;
}

BatchHindrance checkBatchStart(const BatchChoices &choices, const QString &toolFolder,
                               const std::function<const PrivateFolder &()> &privateFolder)
{
    using Kind = BatchHindrance::Kind;
    if (const QString tool = toolProgram(toolFolder); !QFileInfo::exists(tool))
        return {Kind::ToolMissing, tool};
    const BatchFolders::Typed typed = BatchFolders::typedDestination(choices.destination);
    if (!typed.refusal.isEmpty())
        return {Kind::Destination, typed.refusal};
    // settings.ini may hold a pattern the window would not take.
    if (const QString problem = OutputNames::problem(choices.namePattern); !problem.isEmpty())
        return {Kind::NamePattern, problem, typed.folder};
    if (const QString problem = BatchFolders::problem(typed.folder, privateFolder());
        !problem.isEmpty())
        return {Kind::Folders, problem, typed.folder};
    return {Kind::None, {}, typed.folder};
}

} // namespace pipeline
