/*
 * Ties the regions action, its button and menu to the pane and the image list. The mode travels
 * both ways between action and pane. An edit on the pane is stored in the current row, and the
 * list's signals bring that row's regions back to the pane.
 */
#include "regionscontroller.h"

#include "imagelistcontroller.h"
#include "widgets/imagelistwidget.h"
#include "widgets/previewpane.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace app {

RegionsController::RegionsController(const Parts &parts, QObject *parent)
    : QObject(parent), m_parts(parts)
{
    using Pane = widgets::PreviewPane;
    parts.regionsButton.setDefaultAction(&parts.regions);
    connect(&parts.pane, &Pane::visibilityChanged, &parts.regionsButton, &QWidget::setVisible);
    connect(&parts.pane, &Pane::visibilityChanged, this, &RegionsController::paneShown);
    connect(&parts.regions, &QAction::toggled, this, &RegionsController::setRegionsMode);
    // Closes a circle with the toggled connection above; it comes to rest because setChecked()
    // emits toggled only on a change.
    connect(&parts.pane, &Pane::regionsModeChanged, &parts.regions, &QAction::setChecked);
    connect(&parts.deleteRegion, &QAction::triggered, &parts.pane, &Pane::deleteSelectedArea);
    connect(&parts.pane, &Pane::areasEdited, this, &RegionsController::areasEdited);
    connect(&parts.copyRegions, &QAction::triggered, &parts.images,
            &ImageListController::copyAreasToSelected);
    // Beside the pane, the regions button offers what else concerns regions.
    auto *regionsMenu = new QMenu(&parts.regionsButton);
    regionsMenu->addActions({&parts.findFaces, &parts.copyRegions, &parts.deleteRegion});
    parts.regionsButton.setMenu(regionsMenu);
    // The button itself still toggles the regions mode; just its arrow opens the menu.
    parts.regionsButton.setPopupMode(QToolButton::MenuButtonPopup);
    widgets::ImageListWidget &list = parts.list;
    connect(&list, &widgets::ImageListWidget::areasChanged, this,
            &RegionsController::showCurrentAreas);
    connect(list.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RegionsController::showCurrentAreas);
    connect(list.model(), &QAbstractItemModel::rowsRemoved, this,
            &RegionsController::showCurrentAreas);
}

// Unchecking the action fires toggled, which ends the mode on the pane through setRegionsMode().
// When the pane returns, the action is enabled but stays off.
void RegionsController::paneShown(bool visible)
{
    // Regions are drawn on the pane: without it there is no mode.
    if (!visible)
        m_parts.regions.setChecked(false);
    m_parts.regions.setEnabled(visible);
}

void RegionsController::setRegionsMode(bool on)
{
    m_parts.pane.setRegionsMode(on);
    m_parts.deleteRegion.setEnabled(on);
    if (on)
        m_parts.pane.setFocus();
}

void RegionsController::areasEdited(const QList<QRect> &areas)
{
    const widgets::ImageListWidget &list = m_parts.list;
    // An edit is dropped when the pane's picture is not the current row's: regions drawn on A must
    // not be stored on B.
    if (m_parts.pane.source() == list.currentPath())
        //: The step Undo takes back: regions drawn, moved, resized or deleted.
        m_parts.list.setRowAreas(list.currentRow(), areas, tr("Edit Regions"));
}

void RegionsController::showCurrentAreas()
{
    const widgets::ImageListWidget &list = m_parts.list;
    const int row = list.currentRow();
    m_parts.pane.setAreas(list.rowAreas(row));
    // Copying needs a second selected row as target: with one row selected the action stays
    // disabled, with two it is enabled if the current row has regions.
    m_parts.copyRegions.setEnabled(!list.rowAreas(row).isEmpty() &&
                                   list.selectionModel()->selectedRows().size() > 1);
}

} // namespace app
