#pragma once

#include "pipeline/capturedrun.h"
#include "pipeline/conversion.h"

// The pipeline's runs waited for in a local event loop, for tests and
// benchmarks that want one result at a time.

// Runs the tool as pipeline::CapturedRun does. Whether it ended normally
// with status 0.
bool runCaptured(const QString &program, const pipeline::ToolCommand &command,
                 const QString &workingFolder, pipeline::CommandLog &log);

// One conversion. True when the output was stored; `result` gets the
// details when given.
bool convertImage(const pipeline::ConversionJob &job, pipeline::CommandLog &log,
                  pipeline::ConversionResult *result = nullptr);
