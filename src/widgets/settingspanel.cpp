/*
 * Ties the widgets of a settings form to one set of change signals. Getters mostly read the
 * widgets and setters write to them, so a change made by a setter travels the same signal path as
 * one made by the user. The scale has state of its own: m_percent and m_pixels hold a value for
 * each unit, the unit combo decides which one the slider and the number box show, and the other
 * waits until the unit is switched.
 */
#include "settingspanel.h"

#include "themedicon.h"
#include "ui_settingspanel.h"

#include "pipeline/outputformats.h"
#include "pipeline/toolcommand.h"

#include <QEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace widgets {

namespace {

// The panel's width and the Convert caption's size as designed, at the
// desktop's usual 9 pt font. A larger font makes both larger.
constexpr int DesignedWidth = 238;
constexpr qreal DesignedConvertPoints = 14;
constexpr qreal ConvertToText = 1.5; // the caption against the panel's text

} // namespace

SettingsPanel::SettingsPanel(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::SettingsPanel>()), m_icons(new ThemedIcons(this))
{
    m_ui->setupUi(this);
    m_ui->formatCombo->addItems(pipeline::outputFormatNames());
    m_icons->setIcon(m_ui->chooseDestinationButton, QStringLiteral(":/icons/folder.svg"));
    m_icons->setIcon(m_ui->convertButton, QStringLiteral(":/icons/convert.svg"));
    connect(m_ui->formatCombo, &QComboBox::activated, this,
            [this] { Q_EMIT formatChosen(format()); });
    connect(m_ui->formatCombo, &QComboBox::currentTextChanged, this,
            &SettingsPanel::showQualityFor);
    connect(m_ui->qualitySpin, &QSpinBox::valueChanged, this, &SettingsPanel::qualityChanged);
    // The combo was filled before the connection above was made, so the quality controls are set
    // for the first format by hand.
    showQualityFor(format());
    // Only a real change of the effect counts, not a click on the one chosen.
    connect(m_ui->simpleEffect, &QRadioButton::toggled, this, &SettingsPanel::effectChanged);
    connect(m_ui->scaleSlider, &QSlider::valueChanged, this, &SettingsPanel::scaleMoved);
    connect(m_ui->scaleSpin, &QSpinBox::valueChanged, this, &SettingsPanel::scaleMoved);
    // The form's initial slider value is the starting percentage; scaleMoved() was not connected
    // when it was set.
    m_percent = m_ui->scaleSlider->value();
    connect(m_ui->scaleUnitCombo, &QComboBox::currentIndexChanged, this, [this] {
        // The controls take the range and value of the new unit before the signal goes out, so a
        // slot finds them settled.
        showScaleUnit();
        Q_EMIT blockSizeChanged(blockSize());
    });
    showScaleHint();
    connect(m_ui->destinationEdit, &QLineEdit::textChanged, this,
            &SettingsPanel::destinationChanged);
    connect(m_ui->chooseDestinationButton, &QToolButton::clicked, this,
            &SettingsPanel::chooseDestinationClicked);
    connect(m_ui->convertButton, &QPushButton::clicked, this, &SettingsPanel::convertClicked);
    // The format counts also when a setter chose it, which formatChosen()
    // leaves out.
    connect(m_ui->formatCombo, &QComboBox::currentTextChanged, this,
            &SettingsPanel::choicesChanged);
    // Qt calls slots in the order of connection, so directly connected listeners of
    // choicesChanged() hear of a change before those that later connect to the single signals.
    connect(this, &SettingsPanel::qualityChanged, this, &SettingsPanel::choicesChanged);
    connect(this, &SettingsPanel::effectChanged, this, &SettingsPanel::choicesChanged);
    connect(this, &SettingsPanel::scaleChanged, this, &SettingsPanel::choicesChanged);
    connect(this, &SettingsPanel::blockSizeChanged, this, &SettingsPanel::choicesChanged);
    connect(this, &SettingsPanel::destinationChanged, this, &SettingsPanel::choicesChanged);
    fitConvertButton();
}

QSize SettingsPanel::sizeHint() const
{
    const QSize content = QWidget::sizeHint();
    return {std::max(DesignedWidth, content.width()), content.height()};
}

void SettingsPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitConvertButton();
}

void SettingsPanel::fitConvertButton()
{
    // The caption stands out from the panel's text at any font, and the
    // button keeps room around it for a press: a third of a line.
    QFont caption = font();
    // A font sized in pixels reports a point size of -1 and grows by the ratio alone. In points
    // the designed size is the floor: 9 pt gives 13.5 and so 14, 12 pt gives 18.
    if (caption.pointSizeF() > 0)
        caption.setPointSizeF(
            std::max(DesignedConvertPoints, caption.pointSizeF() * ConvertToText));
    else
        caption.setPixelSize(qRound(caption.pixelSize() * ConvertToText));
    QPushButton &button = *m_ui->convertButton;
    button.setFont(caption);
    // The size hint is read after setFont(), so it measures the new caption.
    button.setMinimumHeight(button.sizeHint().height() + QFontMetrics(caption).height() / 3);
}

// Defined here, where Ui::SettingsPanel is a complete type, which the unique_ptr needs to delete
// it.
SettingsPanel::~SettingsPanel() = default;

QString SettingsPanel::format() const
{
    return m_ui->formatCombo->currentText();
}

void SettingsPanel::setFormat(const QString &format)
{
    const int index =
        m_ui->formatCombo->findText(format, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        m_ui->formatCombo->setCurrentIndex(index);
}

int SettingsPanel::quality() const
{
    return m_ui->qualitySpin->value();
}

void SettingsPanel::setQuality(int quality)
{
    m_ui->qualitySpin->setValue(quality);
}

void SettingsPanel::showQualityFor(const QString &format)
{
    // A name that matches no format gives null and counts as one without a quality, so both
    // widgets are disabled.
    const pipeline::OutputFormat *chosen = pipeline::findOutputFormat(format);
    const bool lossy = chosen && chosen->takesQuality;
    m_ui->qualityLabel->setEnabled(lossy);
    m_ui->qualitySpin->setEnabled(lossy);
}

bool SettingsPanel::isSimpleEffect() const
{
    return m_ui->simpleEffect->isChecked();
}

int SettingsPanel::scale() const
{
    return m_percent;
}

void SettingsPanel::setScale(int scale)
{
    if (blockSize() > 0) {
        // Kept for the percentage; the controls show the pixels.
        scale = std::clamp(scale, 0, 100);
        // The exchange stores the new percentage and returns the old one, so setting the same
        // value again emits nothing, just as the controls behave.
        if (std::exchange(m_percent, scale) != scale)
            Q_EMIT scaleChanged(scale);
        return;
    }
    // The slider clamps the value and scaleMoved() passes it on to the spin box. Reading the
    // slider back keeps both equal: with a range up to 100, 150 becomes 100 in each. The second
    // call does nothing when they already agree.
    m_ui->scaleSlider->setValue(scale);
    m_ui->scaleSpin->setValue(m_ui->scaleSlider->value());
}

int SettingsPanel::blockSize() const
{
    // A result above 0 also serves as the test for pixels in the other methods. That holds because
    // m_pixels stays at 1 or more: it starts at 20, setBlockSize() clamps it, and the controls'
    // range in pixels begins at 1.
    return m_ui->scaleUnitCombo->currentIndex() == 1 ? m_pixels : 0;
}

void SettingsPanel::setBlockSize(int pixels)
{
    if (pixels <= 0) {
        // When the scale is a percentage already, the index does not change and no signal follows.
        m_ui->scaleUnitCombo->setCurrentIndex(0);
    } else if (blockSize() > 0) {
        m_ui->scaleSlider->setValue(pixels);
        m_ui->scaleSpin->setValue(m_ui->scaleSlider->value());
    } else {
        // Stored before the unit changes, because setCurrentIndex() at once runs showScaleUnit()
        // and emits blockSizeChanged(), and both read m_pixels.
        m_pixels = std::clamp(pixels, 1, pipeline::MaxBlockSize);
        m_ui->scaleUnitCombo->setCurrentIndex(1);
    }
}

void SettingsPanel::scaleMoved(int value)
{
    // Each control follows the other without reporting the change twice.
    const QSignalBlocker sliderBlocker(m_ui->scaleSlider);
    const QSignalBlocker spinBlocker(m_ui->scaleSpin);
    m_ui->scaleSlider->setValue(value);
    m_ui->scaleSpin->setValue(value);
    if (blockSize() > 0) {
        m_pixels = value;
        Q_EMIT blockSizeChanged(value);
    } else {
        // The field is set before the signal, so a slot that calls scale() gets the new value.
        m_percent = value;
        Q_EMIT scaleChanged(value);
    }
}

void SettingsPanel::showScaleUnit()
{
    const bool inPixels = blockSize() > 0;
    // Without the blockers, setRange() could clamp the old unit's value and report it as a change
    // in the new one. Going from 0 percent to pixels, the slider would move to 1 and scaleMoved()
    // would overwrite the kept 20 pixels with 1.
    const QSignalBlocker sliderBlocker(m_ui->scaleSlider);
    const QSignalBlocker spinBlocker(m_ui->scaleSpin);
    const int maximum = inPixels ? pipeline::MaxBlockSize : 100;
    m_ui->scaleSlider->setRange(inPixels ? 1 : 0, maximum);
    m_ui->scaleSpin->setRange(inPixels ? 1 : 0, maximum);
    m_ui->scaleSlider->setValue(inPixels ? m_pixels : m_percent);
    m_ui->scaleSpin->setValue(inPixels ? m_pixels : m_percent);
    showScaleHint();
}

void SettingsPanel::showScaleHint()
{
    //: The scale's tool tip while it is in pixels.
    const QString inPixels = tr("Simple: blocks of this many pixels on every picture. Quadtree: "
                                "its smallest cells. Lower keeps more detail.");
    //: The scale's tool tip while it is a percentage.
    const QString asPercentage =
        tr("Simple: blocks of about 100 / scale pixels, whatever the picture's size (5 gives "
           "blocks of 20). Quadtree: more cells. Higher keeps more detail.");
    const QString &hint = blockSize() > 0 ? inPixels : asPercentage;
    m_ui->scaleSlider->setToolTip(hint);
    m_ui->scaleSpin->setToolTip(hint);
}

QString SettingsPanel::destination() const
{
    return m_ui->destinationEdit->text();
}

void SettingsPanel::setDestination(const QString &folder)
{
    m_ui->destinationEdit->setText(folder);
}

void SettingsPanel::setConverting(bool converting)
{
    //: The button that starts a batch, and stops it while it runs.
    const QString caption = converting ? tr("Stop") : tr("Convert");
    m_ui->convertButton->setText(caption);
    // An accessible name takes the place of the button's text for screen readers, so it has to
    // change along with the caption.
    m_ui->convertButton->setAccessibleName(caption);
    // This replaces the file bound to the button, so a palette change during a batch redraws the
    // stop sign.
    m_icons->setIcon(m_ui->convertButton, converting ? QStringLiteral(":/icons/stop.svg")
                                                     : QStringLiteral(":/icons/convert.svg"));
}

} // namespace widgets
