#include "statusbar.h"

#include <QLabel>
#include <QProgressBar>

namespace widgets {

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent), m_status(new QLabel(this)), m_progress(new QProgressBar(this)),
      m_summary(new QLabel(this))
{
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setMinimumWidth(50);
    addWidget(m_status);
    m_progress->setObjectName(QStringLiteral("batchProgress"));
    m_progress->setMaximumWidth(120);
    m_progress->setFormat(QStringLiteral("%v / %m"));
    m_progress->hide();
    addPermanentWidget(m_progress);
    m_summary->setObjectName(QStringLiteral("summaryText"));
    addPermanentWidget(m_summary);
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
