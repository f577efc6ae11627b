#pragma once

#include "desktop/dialogs.h"
#include "desktop/shell.h"

#include <QList>
#include <QStringList>

// Test doubles for the desktop seams: each records what it was asked and
// answers from a script, so no test ever waits on a real dialog.

class RecordingDialogs final : public desktop::Dialogs
{
public:
    desktop::MessageResult message(const desktop::MessageRequest &request) override;
    QStringList openFiles(const desktop::FileDialogRequest &request) override;
    QStringList chooseFolders(const desktop::FolderDialogRequest &request) override;

    QList<desktop::MessageRequest> messages;
    QList<desktop::FileDialogRequest> fileDialogs;
    QList<desktop::FolderDialogRequest> folderDialogs;

    // Answers, taken from the front: a box presses the button whose caption
    // comes next in `buttonPresses`, else gives the next of `messageAnswers`;
    // with both empty it answers with its last button (the "no" side). A
    // file or folder dialog without an answer is cancelled.
    QStringList buttonPresses;
    QList<desktop::MessageResult> messageAnswers;
    QList<QStringList> fileAnswers;
    QList<QStringList> folderAnswers;
};

class RecordingShell final : public desktop::Shell
{
public:
    bool openUrl(const QUrl &url) override
    {
        calls << QStringLiteral("openUrl ") + url.toString();
        return desktopAnswers;
    }
    bool openFile(const QString &path) override
    {
        calls << QStringLiteral("openFile ") + path;
        return desktopAnswers;
    }
    bool showInFileManager(const QString &path) override
    {
        calls << QStringLiteral("showInFileManager ") + path;
        return desktopAnswers;
    }
    bool showProperties(const QString &path) override
    {
        calls << QStringLiteral("showProperties ") + path;
        return desktopAnswers;
    }
    void startProgram(const QString &program) override
    {
        calls << QStringLiteral("startProgram ") + program;
    }
    void beep() override { calls << QStringLiteral("beep"); }

    QStringList calls;
    // False stands for a desktop without an opener or a file manager.
    bool desktopAnswers = true;
};
