#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

// The middle of repeated timings: robust against the odd slow run.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs both measurements of one round, taking turns at going first so that
// neither gains from the other's warm caches or loses to its write-back.
template <typename First, typename Second> void inTurns(int round, First first, Second second)
{
    if (round % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

// G'MIC as a user would run it by hand: the same arguments, output unread.
inline void runToolDirectly(const QString &tool, const QStringList &arguments,
                            const QString &workingFolder)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tool, arguments);
    process.waitForFinished(-1);
}
