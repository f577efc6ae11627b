#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Turns the signals that ask a program to end (SIGTERM from a logout or a
// "Force Quit", SIGINT, SIGHUP) into a Qt signal delivered on the event
// loop, so the program can end as it does on "Exit": work stopped, files
// whole, its private folder removed. One instance per process. Should the
// event loop not take the request up within a moment (the program waits on
// something that does not return), the program ends as it would without
// this class. Uses SIGALRM.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    void quitRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
