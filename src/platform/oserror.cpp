/*
 * Turns an errno value into an exception whose text is translated for the user. The one-argument
 * constructor looks up the system's message and hands over to the other, which formats it.
 */
#include "oserror.h"

#include <QCoreApplication>

#include <cstring>

namespace platform {

QString formatSystemError(int code, const QString &systemMessage)
{
    // Code 0 means no known error, so the system message is ignored.
    if (code == 0)
        return QCoreApplication::translate("platform::OSError", "A call to an OS function failed");
    //: %1 is the system's error number, %2 the system's own message for it.
    return QCoreApplication::translate("platform::OSError", "System Error.  Code: %1.\n%2")
        .arg(code)
        .arg(systemMessage);
}

QString systemErrorMessage(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

OSError::OSError(int code) : OSError(code, code == 0 ? QString() : systemErrorMessage(code)) {}

OSError::OSError(int code, const QString &systemMessage)
    : std::runtime_error(formatSystemError(code, systemMessage).toStdString()), m_code(code),
      m_text(formatSystemError(code, systemMessage))
{
}

} // namespace platform
