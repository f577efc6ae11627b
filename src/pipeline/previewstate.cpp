#include "previewstate.h"

#include "previewregion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include <utility>

namespace pipeline {

namespace {

bool isPicture(const QString &image)
{
    return !image.isEmpty() && QFileInfo(image).isFile();
}

} // namespace

PreviewState::PreviewState(QString toolFolder, std::function<QString()> privateFolder)
    : m_toolFolder(std::move(toolFolder)), m_privateFolder(std::move(privateFolder))
{
}

PreviewSteps PreviewState::setEnabled(bool enabled, const PreviewScene &scene)
{
    m_enabled = enabled;
    if (enabled)
        return ask(scene, true);
    PreviewSteps steps;
    steps.cancel = true;
    clearPane(steps);
    steps.pane = PreviewSteps::Pane::Hide;
    return steps;
}

PreviewSteps PreviewState::setLook(Effect effect, int scale, int blockSize,
                                   const PreviewScene &scene)
{
    const bool looksOtherwise = effect != m_effect || scale != m_scale || blockSize != m_blockSize;
    m_effect = effect;
    m_scale = scale;
    m_blockSize = blockSize;
    return looksOtherwise ? ask(scene, true) : PreviewSteps();
}

PreviewSteps PreviewState::cancel()
{
    PreviewSteps steps;
    steps.cancel = true;
    hideEmptyPane(steps);
    return steps;
}

void PreviewState::clearPane(PreviewSteps &steps)
{
    steps.clearPane = true;
    m_shown = {};
    m_paneEmpty = true;
}

void PreviewState::hideEmptyPane(PreviewSteps &steps) const
{
    // The pane opens as a preview starts; with nothing to show it closes.
    if (m_paneEmpty)
        steps.pane = PreviewSteps::Pane::Hide;
}

PreviewSteps PreviewState::currentMoved(const PreviewScene &scene)
{
    if (!scene.image.isEmpty() && scene.image == m_shown.image)
        return {}; // the row moved, or another one went
    if (!isPicture(scene.image)) {
        PreviewSteps steps;
        steps.cancel = true;
        clearPane(steps);
        hideEmptyPane(steps);
        return steps;
    }
    if (scene.running && m_asked.image == scene.image)
        return {};
    return ask(scene, true);
}

PreviewSteps PreviewState::paneResized(const PreviewScene &scene, bool copyFits)
{
    // Made again only when the pane shows something or is about to, and
    // the picture would come out at another size.
    if (scene.paneHidden || (m_paneEmpty && !scene.running))
        return {};
    if (m_actualSize ? actualSizeRegion(scene) != m_asked.region : !copyFits)
        return ask(scene, false);
    return {};
}

PreviewSteps PreviewState::setActualSize(bool on, const PreviewScene &scene)
{
    if (on == m_actualSize)
        return {};
    m_actualSize = on;
    return ask(scene, true);
}

QRect PreviewState::actualSizeRegion(const PreviewScene &scene)
{
    if (m_centreOf != scene.image) {
        // A picture first seen at 1:1 is looked at in its middle.
        m_centreOf = scene.image;
        m_centre = regionCentre(QRect(QPoint(), scene.imageSize));
    }
    return regionAround(m_centre, scene.paneArea, scene.imageSize);
}

PreviewSteps PreviewState::showActualSizeAt(QPointF fraction, const PreviewScene &scene)
{
    if (scene.image.isEmpty() || scene.image != m_shown.image)
        return {};
    m_centreOf = scene.image;
    m_centre = pointAt(fraction, scene.imageSize);
    return m_actualSize ? ask(scene, true) : setActualSize(true, scene);
}

PreviewSteps PreviewState::pan(QPoint by, const PreviewScene &scene)
{
    // From the part the user dragged.
    if (!m_actualSize || m_shown.region.isEmpty() || m_shown.image != scene.image)
        return {};
    m_centreOf = m_shown.image;
    m_centre = regionCentre(m_shown.region) - by;
    return ask(scene, false);
}

PreviewSteps PreviewState::ask(const PreviewScene &scene, bool announce)
{
    if (!m_enabled || !isPicture(scene.image))
        return {};
    const QString tempFolder = m_privateFolder();
    if (tempFolder.isEmpty())
        return {};
    PreviewSteps steps;
    if (m_shown.image != scene.image) {
        // Never a picture of another row, not even while this one is made.
        clearPane(steps);
    }
    steps.pane = PreviewSteps::Pane::Reveal;
    steps.thenRequest = true;
    m_asking = Asking{tempFolder, announce};
    return steps;
}

PreviewSteps PreviewState::request(const PreviewScene &scene)
{
    const std::optional<Asking> asking = std::exchange(m_asking, std::nullopt);
    if (!asking)
        return {};
    const PreviewRequest request{scene.image,
                                 m_effect,
                                 m_scale,
                                 scene.paneArea,
                                 m_toolFolder,
                                 asking->tempFolder,
                                 m_actualSize ? actualSizeRegion(scene) : QRect(),
                                 m_blockSize,
                                 scene.areas};
    if (scene.running && request == m_asked)
        return {}; // a click that also made the row current: one preview
    PreviewSteps steps;
    // The batch's own texts hold the status bar while it runs.
    if (asking->announce && !scene.batchRunning) {
        m_announced = true;
        steps.status =
            QCoreApplication::translate("pipeline::PreviewState", "Generating Preview Image...");
    }
    m_asked = request;
    steps.request = request;
    return steps;
}

PreviewSteps PreviewState::ready(const QImage &picture, const PreviewRequest &request,
                                 const PreviewScene &scene)
{
    if (request.image != scene.image || !m_enabled)
        return {}; // of a row no longer current
    if (request.region.isEmpty() != m_asked.region.isEmpty())
        return {}; // of the whole picture while a part is asked for, or the other way
    PreviewSteps steps;
    steps.showPicture = true;
    m_shown = request;
    m_paneEmpty = picture.isNull();
    if (request == m_asked && std::exchange(m_announced, false))
        steps.status = QString();
    return steps;
}

PreviewSteps PreviewState::failed(const QString &reason, const PreviewRequest &request,
                                  const PreviewScene &scene)
{
    if (request.image != scene.image)
        return {}; // of a row no longer current
    PreviewSteps steps;
    // A picture of the same row may stay; one of another may not.
    if (m_shown.image != request.image)
        clearPane(steps);
    hideEmptyPane(steps);
    m_announced = false;
    //: In the status bar; %1 says why, as a sentence of its own.
    steps.status =
        QCoreApplication::translate("pipeline::PreviewState", "No preview: %1").arg(reason);
    return steps;
}

void PreviewState::batchStarted()
{
    m_announced = false;
}

PreviewSteps PreviewState::batchFinished(const PreviewScene &scene)
{
    if (!m_enabled || scene.paneHidden)
        return {};
    const PreviewRequest &last = scene.running ? m_asked : m_shown;
    if (last.image != scene.image || last.effect != m_effect || last.scale != m_scale ||
        last.blockSize != m_blockSize)
        return ask(scene, false);
    return {};
}

} // namespace pipeline
