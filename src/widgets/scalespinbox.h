#pragma once

#include <QSpinBox>

#include <optional>

namespace widgets {

// The scale typed as a number. A typed number past the range is taken as
// the nearest scale there is (150 as 100, 0 as 1) rather than refused
// digit by digit, and the box shows that value once editing ends.
class ScaleSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    using QSpinBox::QSpinBox;

    // The scale a typed text stands for: the number clamped to 1..maximum;
    // nothing when the text is no whole number.
    static std::optional<int> typedScale(QStringView text, int maximum);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    int valueFromText(const QString &text) const override;
};

} // namespace widgets
