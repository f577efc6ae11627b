/*
 * Each call first adds its request to a public list, then answers from the front of a script the
 * test fills beforehand, so requests and answers line up in call order.
 */
#include "recordingseams.h"

desktop::MessageResult RecordingDialogs::message(const desktop::MessageRequest &request)
{
    messages << request;
    if (!buttonPresses.isEmpty()) {
        const QString caption = buttonPresses.takeFirst();
        for (const desktop::MessageButton &button : request.buttons) {
            if (button.caption == caption)
                return button.result;
        }
        // qFatal aborts the test program, so a script that no longer fits the box can't pass as
        // some other answer.
        qFatal("the box has no button \"%s\"", qPrintable(caption));
    }
    if (!messageAnswers.isEmpty())
        return messageAnswers.takeFirst();
    return request.buttons.isEmpty() ? desktop::MessageResult::None : request.buttons.last().result;
}

QStringList RecordingDialogs::openFiles(const desktop::FileDialogRequest &request)
{
    fileDialogs << request;
    return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
}

QStringList RecordingDialogs::chooseFolders(const desktop::FolderDialogRequest &request)
{
    folderDialogs << request;
    return folderAnswers.isEmpty() ? QStringList() : folderAnswers.takeFirst();
}
