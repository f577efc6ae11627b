/*
 * Joins scheme, host and path as plain text; the path must bring its own leading slash, since none
 * is added.
 */
#include "siteaddress.h"

namespace web {

QUrl siteAddress(const QString &scheme, const QString &path, const QString &host)
{
    return QUrl(scheme + QStringLiteral("://") + host + path);
}

QUrl helpPageAddress(const QString &productName, const QString &host)
{
    QString segment = productName.toLower();
    // "My Tool" gives "my-tool"; two blanks in a row give two hyphens.
    segment.replace(QLatin1Char(' '), QLatin1Char('-'));
    return siteAddress(QStringLiteral("https"),
                       QStringLiteral("/help/") + segment + QLatin1Char('/'), host);
}

QUrl homePageAddress(const QString &host)
{
    return siteAddress(QStringLiteral("http"), QStringLiteral("/"), host);
}

} // namespace web
