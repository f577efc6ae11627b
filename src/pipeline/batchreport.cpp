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

void BatchReport::end(int stored, int failed, bool stopped, int fromDamaged)
{
    m_stored = stored;
    m_failed = failed;
    m_stopped = stopped;
    m_fromDamaged = fromDamaged;
}

QString BatchReport::outcome() const
{
    return m_stopped ? QStringLiteral("Stopped") : QStringLiteral("Completed");
}

QString BatchReport::counts() const
{
    return batchSummary(m_stored, m_failed, false, m_fromDamaged);
}

QString BatchReport::oneLine() const
{
    return outcome() + QStringLiteral(": ") + counts();
}

} // namespace pipeline
