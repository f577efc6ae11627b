#pragma once

#include "imagelist/imagelistmodel.h"
#include "platform/filenames.h"

#include <QFileIconProvider>
#include <QHash>
#include <QList>
#include <QRect>
#include <QTreeView>
#include <QUndoStack>
#include <QUrl>

#include <utility>

namespace widgets {

// The list of input images: one row per image with its path, width and
// height, in the order the batch converts them, shown from an
// imagelist::ImageListModel of its own. Rows are reordered with the buttons
// under the list and by dragging within it. The row functions below are
// the model's, by row number, for the window's controllers.
class ImageListWidget : public QTreeView
{
    Q_OBJECT

public:
    explicit ImageListWidget(QWidget *parent = nullptr);

    // The list's pictures; QAbstractItemView::model() is this one.
    imagelist::ImageListModel *model() const { return m_model; }

    int rowCount() const { return m_model->rowCount(); }
    platform::FileName rowName(int row) const;
    // The path that opens the row's file (see platform::FileName::openable()).
    QString rowPath(int row) const;
    QStringList paths() const;
    // A row with the desktop's icon for the file's type; a picture that
    // can be read only in part shows a warning mark, with `warning` as its
    // tooltip.
    void addRow(const platform::FileName &name, QSize size, const QString &warning = {});
    // The folder a row's picture lies in below the folder it was added
    // with (with its sub-folders); "" for any other.
    void setRowFolder(int row, const QString &folder);
    QString rowFolder(int row) const;
    QString warning(int row) const;
    // The picture's size as the row lists it.
    QSize imageSize(int row) const;

    // The parts of a row's picture to pixelate, in its own pixels upright
    // as imageSize() gives them; they follow the row wherever it goes.
    // Changed as one step of undoStack(), named `step`; a row's note goes
    // when its areas change.
    QList<QRect> rowAreas(int row) const;
    void setRowAreas(int row, const QList<QRect> &areas, const QString &step);
    // Several rows' areas as one step.
    void setRowsAreas(const QList<std::pair<int, QList<QRect>>> &rows, const QString &step);
    // A short remark on a row, shown by its mark.
    void setRowNote(int row, const QString &note);
    QString rowNote(int row) const;
    // What the row's mark says ("2 regions", and the note); empty: no mark.
    QString markText(int row) const;
    // Where the row's mark is drawn, in the viewport; empty when it has none.
    QRect markRect(int row) const;
    // The row's icon: the desktop's for the file's type, or a warning for
    // a damaged picture or a failure.
    QIcon rowIcon(int row) const;
    // Where the whole row is shown, in the viewport.
    QRect rowRect(int row) const;

    // The selected row with the lowest index; -1 when none is selected.
    int currentRow() const;
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    // That row's file; empty when no row is selected.
    platform::FileName currentName() const { return rowName(currentRow()); }
    QString currentPath() const { return rowPath(currentRow()); }

    // Swaps two rows' contents; `first` ends deselected, `second` selected
    // and scrolled into view.
    void swapRows(int first, int second);
    // Moves a row so that it ends at `to`, selected and scrolled into view.
    void moveRow(int from, int to);
    // Puts the current row directly above `target`, unselected.
    void dropCurrentRowOn(int target);
    // Remove rows as one step of undoStack(), named `step` ("Delete
    // Selected"): undoing it brings each row back in its place (its index
    // then, or the end when fewer rows are left), marks and all.
    void removeRows(const QList<int> &rows, const QString &step);
    void removeSelectedRows(const QString &step);
    void removeAllRows(const QString &step);
    QUndoStack &undoStack() { return m_model->undoStack(); }

    // A row whose image failed shows it, with the reason as its tooltip,
    // until the marks are cleared.
    void markFailed(int row, const QString &reason);
    QString failure(int row) const;
    void clearMarks();

    // Room for a few rows and a file's name at any font, so a larger one
    // never leaves the list a line or two.
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    // The buttons under the list: the current row one up or down, or to
    // either end.
    void moveCurrentUp();
    void moveCurrentDown();
    void moveCurrentToTop();
    void moveCurrentToBottom();

Q_SIGNALS:
    // Files or folders dragged in from outside the program.
    void filesDropped(const QList<QUrl> &urls);
    void deleteKeyPressed();
    // The user moved a row to another place.
    void rowsReordered();
    // A row's areas changed: set, or a step undone or done again.
    void areasChanged(int row);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    class RowDelegate;

    // The height of a row at the list's font and icon size.
    int rowHeight() const;
    // What a cell keeps on either side of its contents, together.
    int cellMargins() const;
    // The width and height columns as wide as their titles and numbers.
    void fitSizeColumns();
    QIcon fileIcon(const QString &path) const;
    bool isOwnDrag(const QDropEvent *event) const;
    bool isWelcome(const QDropEvent *event) const;

    imagelist::ImageListModel *m_model;
    QFileIconProvider m_iconProvider;
    mutable QHash<QString, QIcon> m_iconsBySuffix;
};

} // namespace widgets
