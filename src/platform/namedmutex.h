#pragma once

#include <QString>

namespace platform {

// A named lock held for the life of the process. Other instances may hold
// it too; nobody ever asks who else does. It marks a running instance for
// tools that look for one, and creating it never fails visibly.
class NamedMutex
{
public:
    explicit NamedMutex(const QString &name);
    ~NamedMutex();
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
