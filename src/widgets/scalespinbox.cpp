/*
 * Turns typed text into a scale from 1 to the maximum. One parser decides both whether text is
 * acceptable and what value it gives, so the two agree.
 */
#include "scalespinbox.h"

#include <algorithm>

namespace widgets {

std::optional<int> ScaleSpinBox::typedScale(QStringView text, int maximum)
{
    const QStringView digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    // A sign is no digit, so "-5" is refused here rather than clamped to 1.
    for (const QChar c : digits) {
        if (!c.isDigit())
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong number = digits.toLongLong(&ok);
    // Too many digits for a number still means "more than the maximum".
    if (!ok)
        return maximum;
    return int(std::clamp<qlonglong>(number, 1, maximum));
}

QValidator::State ScaleSpinBox::validate(QString &text, int &) const
{
    if (text.trimmed().isEmpty())
        return QValidator::Intermediate;
    return typedScale(text, maximum()) ? QValidator::Acceptable : QValidator::Invalid;
}

int ScaleSpinBox::valueFromText(const QString &text) const
{
    return typedScale(text, maximum()).value_or(value());
}

} // namespace widgets
