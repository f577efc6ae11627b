#pragma once

#include "widgets/themedicon.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>

// Fusion's colours as dark desktop themes set them: light text on a dark
// grey window.
inline QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x35, 0x35, 0x35);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return palette;
}

// The least contrast with the window that leaves no doubt about a shape
// (what accessibility guidelines ask of the parts of a control).
inline constexpr double ClearContrast = 3.0;
// The share of an outline at ClearContrast that makes a shape plain. The
// artwork keeps well above it on both palettes (a badge's white ring is all
// that falls short on a light window); drawn as for a light window, it
// keeps under a third on a dark one.
inline constexpr double ClearOutline = 0.6;

// How much of a picture's outline stands out from the window behind it:
// the share of its rim (the solid pixels beside a see-through one or the
// edge) whose colour has a contrast of at least ClearContrast with
// `window`. An outline is what tells a shape from the window; inner details
// sit on the picture's own fills. Measured at the size the artwork is
// drawn at, where its strokes are whole pixels wide.
inline double rimContrastShare(const QIcon &icon, const QColor &window)
{
    constexpr int Size = 64;
    const QImage image = icon.pixmap(Size, Size).toImage().convertToFormat(QImage::Format_ARGB32);
    const auto visible = [&image](int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
               qAlpha(image.pixel(x, y)) >= 230;
    };
    int rim = 0;
    int standingOut = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!visible(x, y))
                continue;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx)
                    edge = !visible(x + dx, y + dy);
            if (!edge)
                continue;
            ++rim;
            const QRgb pixel = image.pixel(x, y);
            const double alpha = qAlpha(pixel) / 255.0;
            const auto over = [alpha](int mine, int behind) {
                return qRound(mine * alpha + behind * (1 - alpha));
            };
            const QColor shown(over(qRed(pixel), window.red()), over(qGreen(pixel), window.green()),
                               over(qBlue(pixel), window.blue()));
            if (widgets::contrastRatio(shown, window) >= ClearContrast)
                ++standingOut;
        }
    }
    return rim == 0 ? 0.0 : double(standingOut) / rim;
}
