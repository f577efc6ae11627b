/*
 * Shows the outcome of a batch: a headline with counts and a list of the failures, from which the
 * user can pick an image. Each row carries its image's number, and choosing a row sends that
 * number out by signal. The headline rearranges itself whenever texts, width or font change, and
 * the minimum height follows the width.
 */
#include "batchresults.h"

#include "ui_batchresults.h"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QResizeEvent>

#include <algorithm>

namespace widgets {

namespace {

// The image's number is kept in column 0 of its row; reading another column would not find it.
constexpr int ImageRole = Qt::UserRole;
constexpr int MostRowsShown = 5;

} // namespace

BatchResults::BatchResults(QWidget *parent)
    : QFrame(parent), m_ui(std::make_unique<Ui::BatchResults>())
{
    m_ui->setupUi(this);
    m_ui->failureList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_ui->failureList->header()->setStretchLastSection(true);
    connect(m_ui->closeResultsButton, &QToolButton::clicked, this, &QWidget::hide);
    connect(m_ui->openDestinationButton, &QPushButton::clicked, this,
            &BatchResults::openDestinationClicked);
    // A click finds the row again after the user has moved on in the list.
    connect(m_ui->failureList, &QTreeWidget::currentItemChanged, this,
            [this](const QTreeWidgetItem *item) { choose(item); });
    connect(m_ui->failureList, &QTreeWidget::itemClicked, this,
            [this](const QTreeWidgetItem *item) { choose(item); });
}

BatchResults::~BatchResults() = default;

void BatchResults::showResults(const QString &outcome, const QString &counts,
                               const QList<Failure> &failures)
{
    m_ui->outcomeLabel->setText(outcome);
    m_ui->countsLabel->setText(counts);
    // Comes after both texts are set, since it measures them.
    arrangeHeadline();
    QTreeWidget &list = *m_ui->failureList;
    list.clear();
    for (const Failure &failure : failures) {
        // Only the file name and a reason drawn together into one line fit a row; the tooltips
        // keep the full path and the original text.
        auto *item = new QTreeWidgetItem(
            &list, {QFileInfo(failure.path).fileName(), failure.reason.simplified()});
        item->setData(0, ImageRole, failure.image);
        item->setToolTip(0, failure.path);
        item->setToolTip(1, failure.reason);
    }
    list.setVisible(!failures.isEmpty());
    if (!failures.isEmpty()) {
        // As tall as its rows, up to a few; the image list keeps the rest.
        const int rows = std::min(int(failures.size()), MostRowsShown);
        // Header, rows and the frame at top and bottom. Two failures give two rows, twelve give
        // five and a scroll bar. The first row stands for the height of all, so the list must be
        // filled by now.
        list.setFixedHeight(list.header()->sizeHint().height() + rows * list.sizeHintForRow(0) +
                            2 * list.frameWidth());
    }
    show();
}

// The height needed depends on the width, as narrower text may wrap. heightForWidth() returns -1
// when the layout has no such dependence, and the maximum then keeps the plain hint.
QSize BatchResults::minimumSizeHint() const
{
    QSize least = QFrame::minimumSizeHint();
    // Until the layout has given it a width, the view's own is no measure.
    if (width() >= least.width())
        least.setHeight(std::max(least.height(), heightForWidth(width())));
    return least;
}

void BatchResults::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) {
        arrangeHeadline();
        // Makes the parent layout ask for minimumSizeHint() again, which a new width may have
        // changed.
        updateGeometry();
    }
}

void BatchResults::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        arrangeHeadline();
}

// Puts the counts beside the outcome when all fits in one line, otherwise in a row below. With
// widths of 200, 150 and 24 and a spacing of 6, 386 pixels are wanted: a room of 400 keeps them
// beside, 380 moves them down.
void BatchResults::arrangeHeadline()
{
    const Ui::BatchResults &ui = *m_ui;
    QGridLayout &line = *ui.headlineLayout;
    const QMargins margins = ui.batchResultsLayout->contentsMargins();
    const int room = contentsRect().width() - margins.left() - margins.right();
    // The layout reports a negative spacing when it has no single value; that counts as 0.
    const int spacing = std::max(0, line.horizontalSpacing());
    const int wanted =
        ui.outcomeLabel->sizeHint().width() +
        QFontMetrics(ui.countsLabel->font()).horizontalAdvance(ui.countsLabel->text()) +
        ui.closeResultsButton->sizeHint().width() + 2 * spacing;
    const bool beside = wanted <= room;
    // Leaves the layout alone while the arrangement stays the same, as on most steps of a resize.
    if (beside == m_countsBeside)
        return;
    m_countsBeside = beside;
    // Taken out first, so that the label does not sit in two cells of the grid.
    line.removeWidget(ui.countsLabel);
    if (beside)
        line.addWidget(ui.countsLabel, 0, 1);
    else
        line.addWidget(ui.countsLabel, 1, 0, 1, 2);
}

// Goes through all rows, as nothing here keeps an image from being listed twice. A row that is not
// findable stays visible but disabled, and choose() ignores it.
void BatchResults::setFindable(int image, bool findable)
{
    QTreeWidget &list = *m_ui->failureList;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list.topLevelItem(row);
        if (item->data(0, ImageRole).toInt() == image)
            item->setDisabled(!findable);
    }
}

// The item is null when the list has no current row. A click on another row arrives by both
// connected signals, so receivers can get the same image twice in a row.
void BatchResults::choose(const QTreeWidgetItem *item)
{
    if (item && !item->isDisabled())
        Q_EMIT failureChosen(item->data(0, ImageRole).toInt());
}

} // namespace widgets
