/*
 * Shows a two-button question through the dialogs passed in and reduces the answer to a bool.
 */
#include "quitquestion.h"

#include "platform/dialogs.h"

namespace app {

bool confirmStopAndQuit(platform::Dialogs &dialogs, QWidget *owner)
{
    using platform::MessageResult;
    // Just Yes counts as consent; Cancel or whatever else message() returns gives false.
    return dialogs.message({owner,
                            QStringLiteral("A batch is running. Stop it and quit?"),
                            QStringLiteral("Confirmation"),
                            platform::MessageIcon::Question,
                            {{MessageResult::Yes, QStringLiteral("Stop and Quit")},
                             {MessageResult::Cancel, QStringLiteral("Cancel")}}}) ==
           MessageResult::Yes;
}

} // namespace app
