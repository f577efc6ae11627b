#pragma once

#include <QString>
#include <QUrl>

namespace web {

// The host of the maker's web site, as configured at build time.
QString siteHost();

// An address on the maker's web site: scheme, the configured host and an
// absolute path. Every address the program forms on the site comes from here.
QUrl siteAddress(const QString &scheme, const QString &path, const QString &host = siteHost());

// The product's help page: "/help/<product name in lower case, blanks as ->/".
QUrl helpPageAddress(const QString &productName, const QString &host = siteHost());

// The maker's home page: "http://<host>/".
QUrl homePageAddress(const QString &host = siteHost());

} // namespace web
