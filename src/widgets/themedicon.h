#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QAction;
class QColor;
class QPalette;
class QWidget;

namespace widgets {

// Relative luminance (0 black to 1 white) and the contrast ratio of two
// colours (1 to 21), as accessibility guidelines measure them.
double relativeLuminance(const QColor &colour);
double contrastRatio(const QColor &first, const QColor &second);

// A palette whose text is lighter than its window.
bool isDarkPalette(const QPalette &palette);

// The contrast with the window behind it that every colour of the artwork
// keeps on a dark palette: a little above the 3:1 that accessibility
// guidelines ask of a control's parts, so the smoothed edges keep it too.
inline constexpr double ArtworkContrast = 3.5;

// The artwork is drawn for a light window: dark outlines and strokes around
// lighter fills. On a light palette it stays as drawn. On a dark one every
// colour that does not stand out from the window by ArtworkContrast moves
// toward the palette's text colour until it does, so outlines and arrows
// turn light and the fills keep their hues. `svg` uses "#rgb" or "#rrggbb"
// colours.
QByteArray themedSvg(const QByteArray &svg, const QPalette &palette);

// The picture of an SVG file (a resource or a path) for `palette`, sharp at
// every size; an empty icon when the file cannot be read.
QIcon themedIcon(const QString &svgFile, const QPalette &palette);

// Keeps the icons of buttons and actions drawn for the palette of `host`:
// they are made again whenever its palette or style changes.
class ThemedIcons : public QObject
{
    Q_OBJECT

public:
    explicit ThemedIcons(QWidget *host);

    // Gives `button` (or `action`) the picture of `svgFile` from now on,
    // replacing one given before.
    void setIcon(QAbstractButton *button, const QString &svgFile);
    void setIcon(QAction *action, const QString &svgFile);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding
    {
        QPointer<QObject> target;
        QString file;
    };
    void bind(QObject *target, const QString &svgFile);
    void apply(const Binding &binding) const;

    QWidget *m_host;
    QList<Binding> m_bindings;
};

} // namespace widgets
