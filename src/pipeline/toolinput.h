#pragma once

#include <QString>

namespace pipeline {

// The name under which the tool gets one input, made ready before its run
// and cleared away with the object, right after the run:
// - the path itself when the tool reads it as viewers do;
// - a link in the private folder when the path holds characters the tool's
//   command language would misread;
// - an 8-bit RGB(A) PNG copy in the private folder (first frame, upright,
//   colours converted) when the tool would misread the picture itself: it
//   reads every frame of an animation or a multi-page file, ignores the
//   EXIF orientation, takes a CMYK JPEG's K channel for alpha and gives
//   16-bit pictures a wrong alpha under Quadtree.
class ToolInput
{
public:
    ToolInput(const QString &input, const QString &privateFolder);
    ~ToolInput();
    ToolInput(const ToolInput &) = delete;
    ToolInput &operator=(const ToolInput &) = delete;

    // False when a copy was needed and could not be made (the picture no
    // longer decodes, or is too large); then there is nothing to run.
    bool isReady() const { return !m_path.isEmpty(); }
    const QString &path() const { return m_path; }
    bool isCopy() const { return m_copy; }
    // Why it is not ready.
    const QString &error() const { return m_error; }

private:
    QString m_path;
    QString m_made; // the link or the copy, removed with the object
    bool m_copy = false;
    QString m_error;
};

} // namespace pipeline
