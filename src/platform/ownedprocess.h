#pragma once

#include <QProcess>

namespace platform {

// A child process that lives no longer than its owner: it is killed when
// the object goes, and the system kills it when this process ends, also
// when this one is killed outright. A tool or worker left running for
// nobody would go on holding the machine.
class OwnedProcess : public QProcess
{
    Q_OBJECT

public:
    explicit OwnedProcess(QObject *parent = nullptr);
    // Tells nobody: the owner is going too.
    ~OwnedProcess() override;
};

} // namespace platform
