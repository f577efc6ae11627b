#pragma once

#include <QString>

namespace pipeline {

// Where a batch stores one image before the name is made unique: the
// destination, a separator unless it ends in one, the input's file name
// without the part from its last dot on, ".", the format in lower case.
QString batchOutputPath(const QString &destination, const QString &input, const QString &format);

// What a finished batch says beside "Completed": "3 converted", or
// "9 converted, 1 failed" when any image produced no file.
QString batchSummary(int stored, int failed);

} // namespace pipeline
