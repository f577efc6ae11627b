#include "app/program.h"

#include <QtGlobal>

// The program as shipped, but its site is a stand-in on 127.0.0.1 whose
// port the smoke test chose; no other host can be reached from here.
int main(int argc, char *argv[])
{
    const QString port = qEnvironmentVariable("TESSALOOM_TEST_SITE_PORT");
    return app::runProgram(argc, argv,
                           {QStringLiteral("127.0.0.1:") + port, QStringLiteral(TESSALOOM_APP_ID)});
}
