#pragma once

#include "effects.h"
#include "outputformats.h"
#include "outputnames.h"

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

namespace pipeline {

class PrivateFolder;

// A part of every picture to pixelate, as the user gave it: in pixels, or
// all four numbers in percent of the picture's width and height.
struct PictureRegion
{
    QString given;    // as the user wrote it
    QRectF rect = {}; // pixels, or percent
    bool percent = false;

    // In the upright pixels of a picture of that size; a percentage is
    // widened to whole pixels, so that nothing of it is left out.
    QRect onPicture(QSize picture) const;

    friend bool operator==(const PictureRegion &, const PictureRegion &) = default;
};

// What the user has chosen for a batch's pictures, by the window's
// controls and menus or by the command line's options and the window's
// settings. The side that fills it decides what it leaves at the defaults;
// a running batch takes a fresh copy for each next picture.
struct BatchChoices
{
    Effect effect = DefaultEffect;
    int scale = DefaultScale; // the percentage, kept also while the scale is in pixels
    int blockSize = 0;        // blocks of this many pixels in place of the scale; 0: the scale
    QString format = DefaultFormat;      // a name of outputFormats()
    int quality = DefaultQuality;        // of a JPEG or WebP result
    QString destination = {};            // as typed (see BatchFolders::typedDestination())
    bool keepsCameraInformation = false; // results keep dates, camera and copyright
    // Results of pictures listed with their sub-folders go into the same
    // folders below the destination.
    bool keepsFolderStructure = false;
    QString namePattern = OutputNames::defaultPattern(); // checked before a batch starts
    TakenNames takenNames = TakenNames::AddNumber;
    QList<PictureRegion> regions = {}; // parts of every picture to pixelate; none: the whole
    // The faces found are pixelated (beside the regions); a picture in
    // which none are found is skipped.
    bool faces = false;

    friend bool operator==(const BatchChoices &, const BatchChoices &) = default;
};

// What stands in the way of a batch, found before it starts so that it is
// said once, with its reason, and nothing starts.
struct BatchHindrance
{
    enum class Kind
    {
        None,
        ToolMissing, // `reason` is the tool's path
        Destination, // typed wrongly; `reason` says how
        NamePattern, // `reason` is why the pattern cannot name results
        Folders,     // the private folder or the destination; `reason` says why
    };
    Kind kind = Kind::None;
    QString reason = {};
    // Where the results go, clean and absolute, once the destination is
    // typed correctly.
    QString destination = {};
};

// The checks before a batch with `choices`, in this order: the tool in
// `toolFolder`, the destination as typed, the name pattern, then the
// private folder that `privateFolder` gives (made only when the checks
// before it pass) and the destination made and written into.
BatchHindrance checkBatchStart(const BatchChoices &choices, const QString &toolFolder,
                               const std::function<const PrivateFolder &()> &privateFolder);

} // namespace pipeline
