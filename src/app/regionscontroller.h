#pragma once

#include <QObject>

class QAction;
class QToolButton;

namespace widgets {
class ImageListWidget;
class PreviewPane;
} // namespace widgets

namespace app {

class ImageListController;

// The regions mode: the pane draws, moves and resizes the current row's
// regions while the Regions action is on, and only while the pane shows;
// each edit is one undo step of that row. The pane outlines the current
// row's regions; Copy Regions is offered while that row has some and
// others are selected. The Regions button beside the pane offers what else
// concerns regions in its menu.
class RegionsController : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        widgets::ImageListWidget &list;
        widgets::PreviewPane &pane;
        ImageListController &images;
        QToolButton &regionsButton;
        QAction &regions;
        QAction &deleteRegion;
        QAction &copyRegions;
        QAction &findFaces;
    };

    explicit RegionsController(const Parts &parts, QObject *parent = nullptr);

private:
    void setRegionsMode(bool on);
    void paneShown(bool visible);
    void areasEdited(const QList<QRect> &areas);
    void showCurrentAreas();

    Parts m_parts;
};

} // namespace app
