#pragma once

#include <QtGlobal>

namespace platform {

// Bytes of memory the system can hand out now without swapping (the
// kernel's own estimate), or -1 when it does not say.
qint64 availableMemory();

} // namespace platform
