#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

QString installTranslations(QCoreApplication &application, const QLocale &locale)
{
    // As gettext does, the C locale means the program's own words even when
    // the desktop's language list asks for others.
    if (locale.language() == QLocale::C)
        return {};
    const QStringList languages = locale.uiLanguages();
    for (const QString &name : languages) {
        const QLocale language(name);
        // A user who puts English before German reads English.
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            return {};
        auto *own = new QTranslator(&application);
        if (!own->load(language, QStringLiteral("tessaloom"), QStringLiteral("_"),
                       QStringLiteral(":/i18n"))) {
            delete own;
            continue;
        }
        QCoreApplication::installTranslator(own);
        // Qt's texts only in a language the program speaks too, so that a
        // window never mixes two languages.
        auto *qt = new QTranslator(&application);
        if (qt->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
        else
            delete qt;
        return own->language();
    }
    return {};
}

} // namespace platform
