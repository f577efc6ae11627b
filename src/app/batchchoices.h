#pragma once

#include "pipeline/outputnames.h"
#include "pipeline/toolcommand.h"

#include <QString>

namespace app {

// What the user has chosen for a batch's pictures, as the window's controls
// and menus hold it. The window hands a fresh copy to the conversion
// controller on every change; a running batch takes it from its next
// picture on.
struct BatchChoices
{
    pipeline::Effect effect = pipeline::Effect::Simple;
    int scale = 5;     // the percentage, kept also while the scale is in pixels
    int blockSize = 0; // blocks of this many pixels in place of the scale; 0: the scale
    QString format = QStringLiteral("PNG");
    int quality = 90;    // of a JPEG or WebP result
    QString destination; // as typed
    bool keepsCameraInformation = false;
    bool keepsFolderStructure = true;
    QString namePattern = pipeline::OutputNames::defaultPattern();
    bool skipsTakenNames = false;
};

} // namespace app
