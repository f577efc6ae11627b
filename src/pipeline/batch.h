#pragma once

#include <QDir>
#include <QString>

namespace pipeline {

// Where a batch stores one image before the name is made unique: the
// destination, a separator unless it ends in one, the input's file name
// without the part from its last dot on, ".", the format in lower case.
QString batchOutputPath(const QString &destination, const QString &input, const QString &format);

// The folder a typed destination names, as a desktop user means it: "~"
// alone or before a separator stands for the home folder, and a relative
// path is taken from the home folder (never from wherever the program was
// started). Empty stays empty.
QString resolveDestination(const QString &typed, const QString &home = QDir::homePath());

// What a finished batch says beside "Completed": "3 converted", or
// "9 converted, 1 failed" when any image produced no file.
QString batchSummary(int stored, int failed);

} // namespace pipeline
