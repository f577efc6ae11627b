#pragma once

#include <QList>
#include <QTreeWidget>
#include <QUrl>

#include <functional>

namespace widgets {

// The list of input images: one row per image with its path, width and
// height, in the order the batch converts them. Rows are reordered with
// the buttons under the list and by dragging within it.
class ImageListWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ImageListWidget(QWidget *parent = nullptr);

    int rowCount() const { return topLevelItemCount(); }
    QString rowPath(int row) const;
    QStringList paths() const;
    void addRow(const QString &path, QSize size, const QIcon &icon);

    // The selected row with the lowest index; -1 when none is selected.
    int currentRow() const;

    // Swaps two rows' contents; `first` ends deselected, `second` selected
    // and scrolled into view.
    void swapRows(int first, int second);
    // Moves a row so that it ends at `to`, selected and scrolled into view.
    void moveRow(int from, int to);
    // Puts the current row directly above `target`, unselected.
    void dropCurrentRowOn(int target);
    void removeSelectedRows();

    // Rows a batch has taken carry its number; rows added or untouched
    // since do not. -1 when every row has been taken.
    int firstRowNotTakenBy(int batch) const;
    int rowsNotTakenBy(int batch) const;
    void takeRow(int row, int batch);
    QModelIndex rowIndex(int row) const;

    // A row whose image failed shows it, with the reason as its tooltip,
    // until the marks are cleared; `iconFor` gives a row its usual icon back.
    void markFailed(const QModelIndex &row, const QString &reason);
    QString failure(int row) const;
    void clearMarks(const std::function<QIcon(const QString &)> &iconFor);

Q_SIGNALS:
    // Files or folders dragged in from outside the program.
    void filesDropped(const QList<QUrl> &urls);
    void deleteKeyPressed();
    // The user dragged a row to another place.
    void rowsReordered();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool isOwnDrag(const QDropEvent *event) const;
    bool isWelcome(const QDropEvent *event) const;
};

} // namespace widgets
