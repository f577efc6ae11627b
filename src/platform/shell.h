#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// What the program asks of the desktop: opening documents and web pages,
// the file manager, restarting itself and the beep. Tests record the calls.
class Shell
{
public:
    virtual ~Shell();

    virtual void openUrl(const QUrl &url) = 0;
    virtual void openFile(const QString &path) = 0;
    virtual void showInFileManager(const QString &path) = 0;
    virtual void showProperties(const QString &path) = 0;
    virtual void startProgram(const QString &program) = 0;
    virtual void beep() = 0;
};

class DesktopShell final : public Shell
{
public:
    void openUrl(const QUrl &url) override;
    void openFile(const QString &path) override;
    void showInFileManager(const QString &path) override;
    void showProperties(const QString &path) override;
    void startProgram(const QString &program) override;
    void beep() override;
};

} // namespace platform
