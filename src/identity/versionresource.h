#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace identity {

// The binary VS_VERSIONINFO block of a Windows executable: a tree of nodes,
// each a length, a value length, a type, a UTF-16 key and a value, aligned
// to 32 bits. We both write such blocks (at build time, into the program's
// own executable) and read them (at start-up).

using VersionNumber = std::array<std::uint16_t, 4>;

struct VersionStringTable
{
    QString name; // language and code page as eight hex digits, e.g. "040904E4"
    QList<QPair<QString, QString>> entries;
};

struct VersionResourceLayout
{
    std::optional<VersionNumber> fileVersion; // no fixed file info when absent
    VersionNumber productVersion{};
    QList<VersionStringTable> stringTables;
    // Each translation is a language identifier and a code page; no
    // "Translation" value at all when absent.
    std::optional<QList<QPair<std::uint16_t, std::uint16_t>>> translations;
};

QByteArray buildVersionResource(const VersionResourceLayout &layout);

// A loaded block, queried the way the version API does it: sub-block paths
// of backslash-separated names, matched without regard to case.
class VersionBlock
{
public:
    // Returns nothing when the bytes do not hold a well-formed block.
    static std::optional<VersionBlock> fromBytes(QByteArray bytes);

    // The value of the node at the path ("\" is the fixed file info), or
    // nothing when no such node has a value.
    std::optional<QByteArrayView> query(QStringView path) const;

    // A text value read up to its terminating zero.
    std::optional<QString> queryText(QStringView path) const;

    // The most significant half of the fixed file version.
    std::optional<std::uint32_t> fileVersionMS() const;

    const QByteArray &bytes() const { return m_bytes; }

private:
    explicit VersionBlock(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QByteArray m_bytes;
};

} // namespace identity
