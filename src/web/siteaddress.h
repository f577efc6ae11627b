#pragma once

#include <QString>
#include <QUrl>

namespace web {

// An address on the maker's web site: scheme, the site's host and an
// absolute path. Every address the program forms on the site comes from here.
QUrl siteAddress(const QString &scheme, const QString &path, const QString &host);

// The product's help page: "/help/<product name in lower case, blanks as ->/".
QUrl helpPageAddress(const QString &productName, const QString &host);

// The maker's home page: "http://<host>/".
QUrl homePageAddress(const QString &host);

} // namespace web
