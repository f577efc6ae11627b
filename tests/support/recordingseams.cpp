#include "recordingseams.h"

platform::MessageResult RecordingDialogs::message(const platform::MessageRequest &request)
{
    messages << request;
    if (!buttonPresses.isEmpty()) {
        const QString caption = buttonPresses.takeFirst();
        for (const platform::MessageButton &button : request.buttons) {
            if (button.caption == caption)
                return button.result;
        }
        qFatal("the box has no button \"%s\"", qPrintable(caption));
    }
    if (!messageAnswers.isEmpty())
        return messageAnswers.takeFirst();
    return request.buttons.isEmpty() ? platform::MessageResult::None
                                     : request.buttons.last().result;
}

QStringList RecordingDialogs::openFiles(const platform::FileDialogRequest &request)
{
    fileDialogs << request;
    return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
}

QStringList RecordingDialogs::chooseFolders(const platform::FolderDialogRequest &request)
{
    folderDialogs << request;
    return folderAnswers.isEmpty() ? QStringList() : folderAnswers.takeFirst();
}
