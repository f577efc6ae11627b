/*
 * Scans the kernel's memory report line by line for a single figure.
 */
#include "memory.h"

#include <QFile>

namespace platform {

qint64 availableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    while (!meminfo.atEnd()) {
        const QByteArray line = meminfo.readLine();
        if (!line.startsWith("MemAvailable:"))
            continue;
        // "MemAvailable:  2048 kB" splits into three fields; the second gives 2048 * 1024 =
        // 2097152 bytes. A missing field fails the conversion.
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        const qint64 kibibytes = fields.value(1).toLongLong(&ok);
        return ok ? kibibytes * 1024 : -1;
    }
    return -1;
}

} // namespace platform
