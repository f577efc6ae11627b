#pragma once

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QMetaType>

class QString;

namespace metadata {

// An ICC colour profile: what the numbers of a picture's pixels mean as
// colours. A viewer shows a picture through the profile it carries, and
// takes a picture without one for sRGB.
class ColourProfile
{
public:
    // The kind of pixels a profile describes.
    enum class Space
    {
        None, // no profile
        Rgb,
        Gray,
        Other // CMYK and the like: never a result's
    };

    ColourProfile() = default;
    // Empty when the bytes are no profile the colour engine can read.
    static ColourProfile fromIcc(const QByteArray &icc);

    bool isEmpty() const { return m_icc.isEmpty(); }
    Space space() const { return m_space; }
    const QByteArray &icc() const { return m_icc; }
    // The profile as Qt's encoders write it; invalid for the kinds Qt cannot
    // read (profiles built on tables, and grey ones).
    QColorSpace colorSpace() const;

    // The picture's colours, which this profile describes, in sRGB pixels
    // of 8 bits a channel, alpha kept: what a viewer shows. Null when the
    // profile is not one of RGB or grey, or the picture is null.
    QImage toSrgb(const QImage &image) const;

private:
    QByteArray m_icc;
    Space m_space = Space::None;
};

// The profile a picture file carries; empty when it carries none, or one
// that cannot be read, or the file cannot be read.
ColourProfile readColourProfile(const QString &path);

// A PNG's bytes with the profile's chunk added; its pixels and the rest of
// it stay as they are. Empty when it is no PNG, already says what its
// colours are, or its kind of pixels (grey or colour) is not the
// profile's. (Qt's encoders write a profile that QColorSpace reads into
// every other format that holds one.)
QByteArray pngWithColourProfile(const QByteArray &png, const ColourProfile &profile);

} // namespace metadata

Q_DECLARE_METATYPE(metadata::ColourProfile)
