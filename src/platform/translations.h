#pragma once

#include <QLocale>

class QCoreApplication;

namespace platform {

// Loads the program's texts, and Qt's own for its dialogs and key names, in
// the first of the locale's languages that the program speaks. English, and
// the C locale whatever the language list says, keep the texts as written.
// The translators are the application's children. Returns the language
// loaded ("de"), or an empty string for English.
QString installTranslations(QCoreApplication &application,
                            const QLocale &locale = QLocale::system());

} // namespace platform
