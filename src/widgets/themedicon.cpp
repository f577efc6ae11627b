/*
 * Recolours SVG artwork for dark palettes and serves it as icons. themedIcon() reads a file,
 * themedSvg() rewrites the colours in its text, and SvgIconEngine keeps the result and renders it
 * on demand, sharing finished pixmaps through QPixmapCache. An engine's colours are fixed once it
 * is made, so ThemedIcons remembers which file each button or action shows and builds new icons
 * when the host's palette or style changes.
 */
#include "themedicon.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mixed(const QColor &from, const QColor &to, double share)
{
    const auto mix = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())),
                            float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())));
}

// `colour`, or the first step from it toward `ink` that stands out from
// `window` enough.
QColor readableOn(const QColor &colour, const QColor &window, const QColor &ink)
{
    constexpr int Steps = 20;
    // Step 0 is the colour itself, so one that already stands out is kept. The last step goes 95
    // percent of the way; after that the answer is `ink`, whatever its own contrast.
    for (int step = 0; step < Steps; ++step) {
        const QColor candidate = mixed(colour, ink, double(step) / Steps);
        if (contrastRatio(candidate, window) >= ArtworkContrast)
            return candidate;
    }
    return ink;
}

// Draws an SVG held in memory at whatever size is asked, so the picture
// stays sharp at every scale; the greyed states come from the style, as
// for any other icon.
class SvgIconEngine final : public QIconEngine
{
public:
    // The key hashes the SVG's content, so engines with the same artwork share cached pixmaps,
    // while recoloured artwork gets entries of its own.
    explicit SvgIconEngine(QByteArray svg)
        : m_svg(std::move(svg)), m_key(QStringLiteral("themedsvg-%1-").arg(qHash(m_svg), 0, 16))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device()->devicePixelRatioF();
        // The picture is made in device pixels and then marked with the scale: a 16 by 16 rect at
        // 1.5 gets 24 by 24 pixels.
        QPixmap picture = pixmap((QSizeF(rect.size()) * scale).toSize(), mode, state);
        picture.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, picture);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State /*state*/) override
    {
        // The mode is part of the key because the style alters the picture for it. The state is
        // left out, as on and off look the same.
        const QString key =
            m_key + QStringLiteral("%1x%2-%3").arg(size.width()).arg(size.height()).arg(int(mode));
        QPixmap cached;
        if (QPixmapCache::find(key, &cached))
            return cached;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QSvgRenderer renderer(m_svg);
        // An SVG that cannot be parsed leaves the picture transparent. An empty size makes a null
        // image, which cannot be painted on.
        if (renderer.isValid() && !size.isEmpty()) {
            // Fitted and centred without distortion: artwork of 24 by 12 in a 48 by 48 picture is
            // drawn 48 by 24, 12 pixels from the top.
            const QSizeF drawn = QSizeF(renderer.defaultSize()).scaled(size, Qt::KeepAspectRatio);
            QPainter painter(&image);
            renderer.render(&painter, QRectF(QPointF((size.width() - drawn.width()) / 2,
                                                     (size.height() - drawn.height()) / 2),
                                             drawn));
        }
        QPixmap picture = QPixmap::fromImage(image);
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QApplication::palette();
            if (const QStyle *style = QApplication::style())
                picture = style->generatedIconPixmap(mode, picture, &option);
        }
        QPixmapCache::insert(key, picture);
        return picture;
    }

    QIconEngine *clone() const override { return new SvgIconEngine(m_svg); }
    QString key() const override { return QStringLiteral("themedsvg"); }

private:
    // Declared before m_key, whose initialiser hashes it.
    QByteArray m_svg;
    QString m_key;
};

} // namespace

double relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &first, const QColor &second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // The 0.05 keeps black from dividing by zero; white against black gives 1.05 / 0.05 = 21. The
    // order of the two colours does not matter.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool isDarkPalette(const QPalette &palette)
{
    return relativeLuminance(palette.color(QPalette::WindowText)) >
           relativeLuminance(palette.color(QPalette::Window));
}

QByteArray themedSvg(const QByteArray &svg, const QPalette &palette)
{
    if (!isDarkPalette(palette))
        return svg;
    const QColor window = palette.color(QPalette::Window);
    const QColor ink = palette.color(QPalette::WindowText);
    // The lookahead stops a longer word from matching by its start: "#abcd" is left alone, not
    // read as "#abc".
    static const QRegularExpression colours(
        QStringLiteral("#(?:[0-9a-fA-F]{6}|[0-9a-fA-F]{3})(?![0-9a-zA-Z])"));
    const QString text = QString::fromUtf8(svg);
    QString result;
    qsizetype done = 0;
    for (const QRegularExpressionMatch &match : colours.globalMatch(text)) {
        result += QStringView(text).mid(done, match.capturedStart() - done);
        // name() writes "#rrggbb", so a "#rgb" colour grows in length. The result is therefore
        // pieced together, with `done` marking where the copied input ends.
        result += readableOn(QColor(match.captured()), window, ink).name();
        done = match.capturedEnd();
    }
    result += QStringView(text).mid(done);
    return result.toUtf8();
}

QIcon themedIcon(const QString &svgFile, const QPalette &palette)
{
    QFile file(svgFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The QIcon takes ownership of the engine.
    return QIcon(new SvgIconEngine(themedSvg(file.readAll(), palette)));
}

ThemedIcons::ThemedIcons(QWidget *host) : QObject(host), m_host(host)
{
    host->installEventFilter(this);
}

void ThemedIcons::setIcon(QAbstractButton *button, const QString &svgFile)
{
    bind(button, svgFile);
}

void ThemedIcons::setIcon(QAction *action, const QString &svgFile)
{
    bind(action, svgFile);
}

void ThemedIcons::bind(QObject *target, const QString &svgFile)
{
    for (Binding &binding : m_bindings) {
        // A target that was deleted reads as null here, so a new object at the same address is not
        // mistaken for it.
        if (binding.target == target) {
            binding.file = svgFile;
            apply(binding);
            return;
        }
    }
    m_bindings.append({target, svgFile});
    apply(m_bindings.constLast());
}

void ThemedIcons::apply(const Binding &binding) const
{
    const QIcon icon = themedIcon(binding.file, m_host->palette());
    // Both casts give null for a deleted target, so its binding is passed over.
    if (auto *button = qobject_cast<QAbstractButton *>(binding.target))
        button->setIcon(icon);
    else if (auto *action = qobject_cast<QAction *>(binding.target))
        action->setIcon(icon);
}

bool ThemedIcons::eventFilter(QObject *watched, QEvent *event)
{
    // A new style brings its own palette, which arrives as a palette change
    // too; either way the pictures are drawn again for what is now shown.
    if (watched == m_host &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)) {
        for (const Binding &binding : std::as_const(m_bindings))
            apply(binding);
    }
    // The base class returns false, so the host still handles the event itself.
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
