#include "batchreport.h"

#include "batch.h"
#include "conversion.h"

#include <QFileInfo>

#include <algorithm>

namespace pipeline {

void BatchReport::begin(const QString &destination)
{
    *this = {};
    m_destination = destination;
}

void BatchReport::imageStarted(int image, const QString &input)
{
    if (image >= m_inputs.size())
        m_inputs.resize(image + 1);
    m_inputs[image] = input;
}

void BatchReport::imageFinished(int image, const ConversionResult &result)
{
    if (result.stored) {
        // A destination typed during the batch takes the rest of it.
        m_destination = QFileInfo(result.storedAs).absolutePath();
        return;
    }
    if (result.stopped)
        return;
    const BatchFailure failure{image, m_inputs.value(image), result.failure};
    const auto after =
        std::upper_bound(m_failures.cbegin(), m_failures.cend(), image,
                         [](int taken, const BatchFailure &other) { return taken < other.image; });
    m_failures.insert(after, failure);
}

void BatchReport::end(int stored, int failed, bool stopped, int fromDamaged, int skipped)
{
    m_stored = stored;
    m_failed = failed;
    m_stopped = stopped;
    m_fromDamaged = fromDamaged;
    m_skipped = skipped;
}

QString BatchReport::outcome() const
{
    if (m_stopped) {
        //: How a batch ended, in the status bar and the results view.
        return tr("Stopped");
    }
    //: How a batch ended, in the status bar and the results view.
    return tr("Completed");
}

QString BatchReport::counts() const
{
    return batchSummary(m_stored, m_failed, false, m_fromDamaged, m_skipped);
}

QString BatchReport::oneLine() const
{
    if (m_stopped) {
        //: %1 is the summary, such as "9 converted, 1 failed".
        return tr("Stopped: %1").arg(counts());
    }
    //: %1 is the summary, such as "9 converted, 1 failed".
    return tr("Completed: %1").arg(counts());
}

} // namespace pipeline
