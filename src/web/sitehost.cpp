#include "siteaddress.h"

#include "siteconfig.h"

namespace web {

// Alone in its file: a test build of the program links its own in its place.
QString siteHost()
{
    return QStringLiteral(TESSALOOM_SITE_HOST);
}

} // namespace web
