// Prints platform::applicationFolder() for the tests, which start this
// program through links.
#include "platform/folders.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QCoreApplication application(argc, argv);
    std::fputs(platform::applicationFolder().toLocal8Bit().constData(), stdout);
    return 0;
}
