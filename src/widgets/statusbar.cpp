#include "statusbar.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>

namespace widgets {

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent), m_status(new QLabel(this)), m_progress(new QProgressBar(this)),
      m_summary(new QLabel(this))
{
    m_status->setObjectName(QStringLiteral("statusText"));
    addWidget(m_status);
    m_progress->setObjectName(QStringLiteral("batchProgress"));
    m_progress->setFormat(QStringLiteral("%v / %m"));
    m_progress->hide();
    addPermanentWidget(m_progress);
    m_summary->setObjectName(QStringLiteral("summaryText"));
    addPermanentWidget(m_summary);
    fitToFont();
}

void StatusBar::changeEvent(QEvent *event)
{
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToFont();
}

void StatusBar::fitToFont()
{
    const QFontMetrics metrics(font());
    // A long status (a picture's path) may give way to the summary, down
    // to a few letters; the bar is as wide as a count of thousands needs,
    // with room for its groove.
    m_status->setMinimumWidth(7 * metrics.averageCharWidth());
    m_progress->setMaximumWidth(metrics.horizontalAdvance(QStringLiteral("0000 / 0000")) +
                                6 * metrics.averageCharWidth());
}

void StatusBar::setStatusText(const QString &text)
{
    m_status->setText(text);
}

void StatusBar::setSummaryText(const QString &text)
{
    m_summary->setText(text);
}

void StatusBar::showProgress(int done, int total)
{
    m_progress->setRange(0, total);
    m_progress->setValue(done);
    m_progress->show();
}

void StatusBar::hideProgress()
{
    m_progress->hide();
}

} // namespace widgets
