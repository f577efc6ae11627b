#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class SettingsPanel;
}

namespace widgets {

class ThemedIcons;

// The choices of a conversion beside the list: output format, effect,
// scale (a slider and a number kept together, as a percentage or as blocks
// of a size in pixels), destination folder, and the button that starts or
// stops a batch. Signals report the user's changes.
class SettingsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPanel(QWidget *parent = nullptr);
    ~SettingsPanel() override;

    QString format() const;
    // Selects a format by its exact text; others leave the choice alone.
    void setFormat(const QString &format);
    // The JPEG's and the WebP's, 1 to 100; the control is enabled for
    // those formats only.
    int quality() const;
    // qualityChanged() fires, as for the user.
    void setQuality(int quality);
    bool isSimpleEffect() const;
    // The percentage, also while the scale is in pixels.
    int scale() const;
    // Both controls follow (or keep it for the percentage while the scale
    // is in pixels) and scaleChanged() fires, as for the user.
    void setScale(int scale);
    // Blocks of this many pixels while the scale is in pixels; 0 while it
    // is a percentage.
    int blockSize() const;
    // 0 makes the scale a percentage, a size makes it blocks of that many
    // pixels (1 to pipeline::MaxBlockSize); blockSizeChanged() fires, as
    // for the user.
    void setBlockSize(int pixels);
    QString destination() const;
    // destinationChanged() fires, as for the user.
    void setDestination(const QString &folder);
    // While a batch runs the button reads "Stop" and shows a stop sign.
    void setConverting(bool converting);

    // As wide as designed, or as its texts need at a larger font.
    QSize sizeHint() const override;

Q_SIGNALS:
    void formatChosen(const QString &format);
    void qualityChanged(int quality);
    void effectChanged();
    void scaleChanged(int scale);
    void blockSizeChanged(int pixels); // 0: the scale is a percentage again
    void destinationChanged(const QString &text);
    // Any of the choices above changed, by the user or through a setter.
    void choicesChanged();
    void chooseDestinationClicked();
    void convertClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitConvertButton();
    void scaleMoved(int value);
    void showScaleUnit();
    void showScaleHint();
    void showQualityFor(const QString &format);

    std::unique_ptr<Ui::SettingsPanel> m_ui;
    ThemedIcons *m_icons;
    // The scale in either unit; the controls show the one chosen.
    int m_percent = 0;
    int m_pixels = 20; // the blocks the default scale gives
};

} // namespace widgets
