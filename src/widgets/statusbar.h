#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;

namespace widgets {

// The main window's status bar: what the program is doing on the left; on
// the right how far a batch has come while it runs, and what the last one
// did.
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit StatusBar(QWidget *parent = nullptr);

public Q_SLOTS:
    void setStatusText(const QString &text);
    void setSummaryText(const QString &text);
    // `done` images of `total`; shows the bar when it was hidden.
    void showProgress(int done, int total);
    void hideProgress();

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitToFont();

    QLabel *m_status;
    QProgressBar *m_progress;
    QLabel *m_summary;
};

} // namespace widgets
