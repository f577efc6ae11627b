/*
 * Passes the arguments and two compile-time strings to app::runProgram().
 */
#include "app/program.h"

int main(int argc, char *argv[])
{
    return app::runProgram(argc, argv,
                           {QStringLiteral(TESSALOOM_SITE_HOST), QStringLiteral(TESSALOOM_APP_ID)});
}
