#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

namespace pipeline {
class BatchReport;
}

namespace desktop {
class DesktopNotifier;
class Shell;
} // namespace desktop

namespace widgets {
class BatchResults;
class ImageListWidget;
} // namespace widgets

namespace app {

class BatchController;

// Tells the user how a batch went: at its end the results view in the
// window, whose failures find their rows and whose button opens the
// destination. While the window is not active the desktop hears of it too:
// the launcher shows the batch's progress, and a notification its end.
class BatchReporter : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        QWidget &window;
        BatchController &batch;
        widgets::ImageListWidget &list;
        widgets::BatchResults &results;
        desktop::Shell &shell;
        desktop::DesktopNotifier *notifier; // none: the desktop hears nothing
    };

    explicit BatchReporter(const Parts &parts, QObject *parent = nullptr);

Q_SIGNALS:
    void errorOccurred(const QString &text);

private:
    void batchStarted();
    void progressChanged(int done, int total);
    void batchReported(const pipeline::BatchReport &report);
    void findRow(int image);
    // Rows that leave the list or come (back) into it; their failures can
    // be found only while they are in it.
    void rowsMoving(int first, int last, bool arrived);
    void rowsRemoved();
    void showWhichAreFindable();
    void openDestination();
    void notificationAction(const QString &key);

    Parts m_parts;
    QString m_destination;     // of the last batch
    QList<int> m_failedImages; // of the last batch
    bool m_launcherShown = false;
};

} // namespace app
