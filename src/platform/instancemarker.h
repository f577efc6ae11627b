#pragma once

#include <QString>

namespace platform {

// Marks a running instance for tools that look for one: a shared lock on a
// named file in the user's runtime folder, held for the marker's life. Other
// instances hold it too; the program never asks who else does, and making
// the mark never fails visibly.
class InstanceMarker
{
public:
    explicit InstanceMarker(const QString &name);
    ~InstanceMarker();
    InstanceMarker(const InstanceMarker &) = delete;
    InstanceMarker &operator=(const InstanceMarker &) = delete;

    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
