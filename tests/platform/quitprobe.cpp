// Stands for the program when asked to end: with "--blocked" it waits on
// something that never returns to the event loop; with "--slow" its event
// loop takes the request up and ends its own way, taking its time.
#include "platform/quitsignals.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    platform::QuitSignals quitSignals;
    const bool blocked = argc > 1 && std::strcmp(argv[1], "--blocked") == 0;
    QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &application, [] {
        // Longer than the program's grace for an event loop that never
        // answers: this one did answer.
        QThread::sleep(3);
        std::fputs("ended\n", stdout);
        QCoreApplication::exit(0);
    });
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    if (blocked) {
        for (;;)
            ::pause();
    }
    return QCoreApplication::exec();
}
