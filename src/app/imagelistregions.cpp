// The image list controller's work on regions: copying them between rows
// and finding faces for them.

#include "imagelistcontroller.h"

#include "faces/facefinder.h"
#include "faces/facesearch.h"
#include "pipeline/areas.h"
#include "widgets/imagelistwidget.h"

#include <algorithm>

namespace app {

void ImageListController::copyAreasToSelected()
{
    const int from = m_list.currentRow();
    if (from < 0)
        return;
    const QList<QRect> areas = m_list.rowAreas(from);
    const QSize size = m_list.imageSize(from);
    QList<std::pair<int, QList<QRect>>> rows;
    for (const QModelIndex &index : m_list.selectionModel()->selectedRows()) {
        if (index.row() != from)
            rows.append(
                {index.row(), pipeline::scaledAreas(areas, size, m_list.imageSize(index.row()))});
    }
    //: The step Undo takes back.
    m_list.setRowsAreas(rows, tr("Copy Regions to Selected Rows"));
}

void ImageListController::findFaces()
{
    QList<int> rows;
    for (const QModelIndex &index : m_list.selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty()) {
        for (int row = 0; row < m_list.rowCount(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    // By picture, not by row: rows move and go while the search runs.
    QStringList pictures;
    for (int row : rows) {
        if (const QString path = m_list.rowPath(row); !pictures.contains(path))
            pictures.append(path);
    }
    if (pictures.isEmpty())
        return;
    if (!m_faceSearch) {
        m_faceSearch = std::make_unique<faces::FaceSearch>();
        using faces::FaceSearch;
        connect(m_faceSearch.get(), &FaceSearch::found, this, &ImageListController::facesFound);
        connect(m_faceSearch.get(), &FaceSearch::failed, this,
                &ImageListController::facesNotSearched);
        connect(m_faceSearch.get(), &FaceSearch::progressChanged, this,
                [this](int done, int total) {
                    //: The status bar while faces are looked for.
                    Q_EMIT statusChanged(tr("Finding faces: %1 of %2").arg(done).arg(total));
                });
        connect(m_faceSearch.get(), &FaceSearch::finished, this, [this] {
            //: The status bar once faces were looked for.
            Q_EMIT statusChanged(tr("Faces found: %1").arg(m_facesAdded));
        });
    }
    m_faceSearch->cancel();
    m_searched = pictures;
    m_facesAdded = 0;
    Q_EMIT statusChanged(tr("Finding faces: %1 of %2").arg(0).arg(pictures.size()));
    m_faceSearch->start(pictures);
}

void ImageListController::facesFound(int index, const QList<QRect> &faces)
{
    const QString path = m_searched.value(index);
    for (int row = 0; row < m_list.rowCount(); ++row) {
        if (m_list.rowPath(row) != path)
            continue;
        if (faces.isEmpty()) {
            //: A row's mark after Find Faces found none in its picture.
            m_list.setRowNote(row, tr("No faces found"));
            continue;
        }
        const QList<QRect> before = m_list.rowAreas(row);
        const QList<QRect> after = faces::withFaces(before, faces);
        if (after.size() == before.size())
            continue;
        m_facesAdded += int(after.size() - before.size());
        //: The step Undo takes back: the regions Find Faces gave a picture.
        m_list.setRowAreas(row, after, tr("Find Faces"));
    }
}

void ImageListController::facesNotSearched(int index, const QString &reason)
{
    const QString path = m_searched.value(index);
    for (int row = 0; row < m_list.rowCount(); ++row) {
        if (m_list.rowPath(row) == path)
            //: A row's mark; %1 says why its picture could not be searched.
            m_list.setRowNote(row, tr("Faces not searched: %1").arg(reason));
    }
}

} // namespace app
