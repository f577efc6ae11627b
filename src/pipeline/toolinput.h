#pragma once

#include <QString>

namespace pipeline {

// The name under which the tool gets one input:
// - the path itself when the tool reads it as viewers do;
// - a link in the private folder when the path holds characters the tool's
//   command language would misread;
// - a copy in the private folder as the list decoded it (first frame,
//   upright, colours converted; a 24-bit BMP, or an 8-bit RGBA PNG when it
//   has transparency) when the tool would misread the picture itself: it
//   reads every frame of an animation or a multi-page file, ignores the
//   EXIF orientation, takes a CMYK JPEG's K channel for alpha, gives 16-bit
//   pictures a wrong alpha under Quadtree, misreads or aborts on BMPs laid
//   out other than the common way, fills a cut picture otherwise (or
//   aborts), reads WebP as 16 bits a channel with its alpha inverted and
//   cannot read HEIC or AVIF. The headers decide, before the tool runs.
struct ToolInput
{
    QString path;                  // what the tool gets; empty when there is nothing to run
    QString made;                  // the link or the copy, for the caller to remove after the run
    QString error;                 // why there is nothing to run
    bool mayBeTransparent = false; // see imagelist::ImageFacts

    bool isReady() const { return !path.isEmpty(); }
};

// Makes the input ready for the tool. A picture that no longer reads (changed
// since it was listed, or too large for the memory at hand) is not handed
// on: the tool would misread it or drive the machine into swap. The link or
// copy is named "input<tag>" so that runs at once with different tags never
// share one.
ToolInput prepareToolInput(const QString &input, const QString &privateFolder,
                           const QString &tag = {});

} // namespace pipeline
