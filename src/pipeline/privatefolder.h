#pragma once

#include <QString>

namespace pipeline {

// A folder of this process's own for the tool's results and for copies of
// inputs: mode 0700, named "tessaloom-XXXXXX", removed with the object.
// While it exists the process holds a lock on it, which the kernel drops
// when the process ends in any way; a later start takes that as the sign
// that the folder was left behind.
class PrivateFolder
{
public:
    // Makes the folder under `base`; see isValid().
    explicit PrivateFolder(const QString &base = defaultBase());
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    bool isValid() const { return m_lock >= 0; }
    // The folder, without a trailing separator; empty when not valid.
    const QString &path() const { return m_path; }
    // Where it was made, or was to be.
    const QString &base() const { return m_base; }
    // errno of what failed when not valid; 0 when valid.
    int error() const { return m_error; }

    // Where the folders go: the system's temporary folder when the tool
    // reads its path literally (isPlainForTool), else the user's runtime
    // folder, else "/tmp".
    static QString defaultBase();

    // Removes the folders under `base` that this user's instances made and
    // left behind when they ended without cleaning up. Never one whose owner
    // still runs. Gives how many went.
    static int removeLeftovers(const QString &base = defaultBase());

private:
    QString m_base;
    QString m_path;
    int m_lock = -1;
    int m_error = 0;
};

} // namespace pipeline
