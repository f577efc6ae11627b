#pragma once

#include "capturedrunner.h"
#include "toolcommand.h"

#include <QString>

namespace pipeline {

// Everything one conversion needs; the window fills it from its controls
// at the moment of the call.
struct ConversionJob
{
    QString input;
    QString output; // already made unique by the caller
    Effect effect = Effect::Simple;
    int scale = 5;
    QString toolFolder; // holds the tool "gmic"; the tool's working folder
    QString tempFolder; // private to this process; the tool writes its result here
};

// The tool's program file inside its folder.
QString toolProgram(const QString &toolFolder);

// Runs the tool on one image and stores its result at the output path: as
// the tool wrote it for ".png", re-encoded for ".jpg", ".jpeg" and ".bmp".
// Never replaces anything: when the name was taken meanwhile, or is a
// folder or a link, the result goes to the next free name, given in
// `storedAs`. Reports nothing; true when the output was stored. Leaves
// nothing behind in the private folder.
bool convertImage(const ConversionJob &job, CommandLog &log, QString *storedAs = nullptr);

// Encodes a picture for a format without transparency: flattened onto
// white, 8-bit RGB. Empty when the picture cannot be read (also when too
// large for the memory at hand) or encoded.
QByteArray encodeOpaque(const QString &pngFile, const QByteArray &format);

} // namespace pipeline
