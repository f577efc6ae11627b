#pragma once

#include <QString>
#include <QUrl>

namespace desktop {

// What the program asks of the desktop: opening documents and web pages,
// the file manager, restarting itself and the beep. Tests record the calls.
// The requests that need a program of the desktop's answer false when
// none could be reached, so the caller can say so.
class Shell
{
public:
    virtual ~Shell();

    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool openFile(const QString &path) = 0;
    // Without a file manager that selects the file, opens its folder.
    virtual bool showInFileManager(const QString &path) = 0;
    virtual bool showProperties(const QString &path) = 0;
    virtual void startProgram(const QString &program) = 0;
    virtual void beep() = 0;
};

class DesktopShell final : public Shell
{
public:
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
    bool showInFileManager(const QString &path) override;
    bool showProperties(const QString &path) override;
    void startProgram(const QString &program) override;
    void beep() override;
};

} // namespace desktop
