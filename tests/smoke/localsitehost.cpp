#include "web/siteaddress.h"

#include <QtGlobal>

namespace web {

// Takes the place of the build's site host in the test build of the
// program: the stand-in site listens on a port the system chose, which the
// test hands over when it starts the program.
QString siteHost()
{
    return qEnvironmentVariable("TESSALOOM_TEST_SITE_HOST");
}

} // namespace web
