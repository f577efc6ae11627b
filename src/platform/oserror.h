#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// An operating-system call failed. Carries the system's error code and the
// text the user sees (see formatSystemError()).
class OSError : public std::runtime_error
{
public:
    explicit OSError(int code);
    OSError(int code, const QString &systemMessage);

    int code() const { return m_code; }
    const QString &text() const { return m_text; }

private:
    int m_code;
    QString m_text;
};

// "System Error.  Code: N.", a line break and the system's message, or
// "A call to an OS function failed" for code 0.
QString formatSystemError(int code, const QString &systemMessage);

// The C library's message for an errno value.
QString systemErrorMessage(int code);

} // namespace platform
