/*
 * Writes and reads the version block as a tree of length-prefixed nodes. Writing works from the
 * leaves up, because a node's length covers its children, which must therefore be finished first.
 * Reading goes down from the root: fromBytes() checks it and cuts the buffer to it, query() then
 * follows a path one name at a time, and queryText() and fileVersionMS() interpret the bytes it
 * returns. Padding is counted from the node's own start when writing and from the buffer's start
 * when reading; the two agree because node() puts each child on a 4-byte boundary.
 */
#include "versionresource.h"

#include <QtEndian>

namespace identity {

namespace {

constexpr std::uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr int FixedInfoSize = 13 * 4;
constexpr std::uint16_t BinaryValue = 0;
constexpr std::uint16_t TextValue = 1;

void align(QByteArray &out)
{
    while (out.size() % 4 != 0)
        out.append('\0');
}

void appendWord(QByteArray &out, std::uint16_t word)
{
    char bytes[2];
    qToLittleEndian(word, bytes);
    out.append(bytes, 2);
}

void appendDword(QByteArray &out, std::uint32_t dword)
{
    char bytes[4];
    qToLittleEndian(dword, bytes);
    out.append(bytes, 4);
}

void appendText(QByteArray &out, const QString &text)
{
    for (QChar c : text)
        appendWord(out, c.unicode());
    appendWord(out, 0);
}

// One node: header, key, value and children, with its length patched in.
// valueLength is in bytes for binary values and in characters for text.
QByteArray node(const QString &key, std::uint16_t type, const QByteArray &value,
                std::uint16_t valueLength, const QList<QByteArray> &children)
{
    QByteArray out;
    appendWord(out, 0);
    appendWord(out, valueLength);
    appendWord(out, type);
    appendText(out, key);
    align(out);
    out.append(value);
    for (const QByteArray &child : children) {
        align(out);
        out.append(child);
    }
    // The length is known only now, so it replaces the zero written first. It includes the padding
    // between children but none after the last one: the parent adds that before the next sibling,
    // and query() skips it with aligned().
    qToLittleEndian(static_cast<std::uint16_t>(out.size()), out.data());
    return out;
}

QByteArray textValue(const QString &text)
{
    QByteArray out;
    appendText(out, text);
    return out;
}

QByteArray fixedFileInfo(const VersionNumber &file, const VersionNumber &product)
{
    QByteArray out;
    appendDword(out, FixedInfoSignature);
    appendDword(out, 0x00010000);
    appendDword(out, (std::uint32_t{file[0]} << 16) | file[1]);
    appendDword(out, (std::uint32_t{file[2]} << 16) | file[3]);
    appendDword(out, (std::uint32_t{product[0]} << 16) | product[1]);
    appendDword(out, (std::uint32_t{product[2]} << 16) | product[3]);
    appendDword(out, 0x3F);    // flags mask
    appendDword(out, 0);       // flags
    appendDword(out, 0x40004); // VOS_NT_WINDOWS32, the value every such block carries
    appendDword(out, 1);       // VFT_APP
    appendDword(out, 0);
    appendDword(out, 0);
    appendDword(out, 0);
    return out;
}

std::uint16_t word(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + offset);
}

struct Node
{
    qsizetype start = 0;
    qsizetype end = 0; // start + length, within the buffer
    QString key;
    qsizetype valueStart = 0;
    qsizetype valueSize = 0; // in bytes
    qsizetype childrenStart = 0;
};

qsizetype aligned(qsizetype offset)
{
    // Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
    return (offset + 3) & ~qsizetype(3);
}

// Reads the node at `start`, which must lie wholly before `limit`.
std::optional<Node> readNode(const QByteArray &bytes, qsizetype start, qsizetype limit)
{
    // The three header words must fit before any of them is read.
    if (start + 6 > limit)
        return std::nullopt;
    Node n;
    n.start = start;
    const std::uint16_t length = word(bytes, start);
    const std::uint16_t valueLength = word(bytes, start + 2);
    const std::uint16_t type = word(bytes, start + 4);
    // Refusing lengths below 6 also keeps query() moving: it steps to the next sibling from this
    // node's end, and a length of 0 would bring it back to the same place for ever.
    if (length < 6 || start + length > limit)
        return std::nullopt;
    n.end = start + length;
    qsizetype pos = start + 6;
    for (;;) {
        // The key's terminating zero must lie inside the node; a key that runs into the end makes
        // the node unreadable.
        if (pos + 2 > n.end)
            return std::nullopt;
        const std::uint16_t c = word(bytes, pos);
        pos += 2;
        if (c == 0)
            break;
        n.key.append(QChar(c));
    }
    n.valueStart = aligned(pos);
    // Text lengths count UTF-16 units: "abc" with its zero is stored as 4 and takes 8 bytes.
    n.valueSize = type == TextValue ? qsizetype(valueLength) * 2 : qsizetype(valueLength);
    // A value said to reach past the node is cut to what is there. The size becomes 0 when
    // alignment alone moves the start past the end, as when a key ends the node at 38 and the
    // value would start at 40.
    if (n.valueStart + n.valueSize > n.end)
        n.valueSize = qMax<qsizetype>(0, n.end - n.valueStart);
    n.childrenStart = aligned(n.valueStart + n.valueSize);
    return n;
}

} // namespace

QByteArray buildVersionResource(const VersionResourceLayout &layout)
{
    QList<QByteArray> rootChildren;
    if (!layout.stringTables.isEmpty()) {
        QList<QByteArray> tables;
        for (const VersionStringTable &table : layout.stringTables) {
            QList<QByteArray> strings;
            for (const auto &[key, value] : table.entries) {
                // One more than the text's size, for the zero that textValue() appends.
                strings << node(key, TextValue, textValue(value),
                                static_cast<std::uint16_t>(value.size() + 1), {});
            }
            tables << node(table.name, TextValue, {}, 0, strings);
        }
        rootChildren << node(QStringLiteral("StringFileInfo"), TextValue, {}, 0, tables);
    }
    if (layout.translations) {
        QByteArray pairs;
        for (const auto &[language, codePage] : *layout.translations) {
            appendWord(pairs, language);
            appendWord(pairs, codePage);
        }
        const QByteArray var = node(QStringLiteral("Translation"), BinaryValue, pairs,
                                    static_cast<std::uint16_t>(pairs.size()), {});
        rootChildren << node(QStringLiteral("VarFileInfo"), TextValue, {}, 0, {var});
    }
    // Stays empty without a file version; the root then has no value, and query() gives nothing
    // for "\".
    QByteArray fixed;
    if (layout.fileVersion)
        fixed = fixedFileInfo(*layout.fileVersion, layout.productVersion);
    return node(QStringLiteral("VS_VERSION_INFO"), BinaryValue, fixed,
                static_cast<std::uint16_t>(fixed.size()), rootChildren);
}

std::optional<VersionBlock> VersionBlock::fromBytes(QByteArray bytes)
{
    const std::optional<Node> root = readNode(bytes, 0, bytes.size());
    if (!root || root->key != QStringLiteral("VS_VERSION_INFO"))
        return std::nullopt;
    // Bytes after the root's stated length are dropped, so bytes() returns the block alone.
    bytes.truncate(root->end);
    return VersionBlock(std::move(bytes));
}

std::optional<QByteArrayView> VersionBlock::query(QStringView path) const
{
    // Dereferenced below without a check: the constructor is private, and fromBytes() has already
    // read a root from these same bytes.
    std::optional<Node> current = readNode(m_bytes, 0, m_bytes.size());
    // Empty parts are skipped, so "\" names no child and the root itself answers, and a trailing
    // backslash changes nothing.
    for (QStringView name : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        std::optional<Node> found;
        for (qsizetype pos = current->childrenStart; pos < current->end;) {
            const std::optional<Node> child = readNode(m_bytes, pos, current->end);
            // Without a valid length there is no way to step over this child, so the siblings
            // after it are not searched.
            if (!child)
                break;
            if (QStringView(child->key).compare(name, Qt::CaseInsensitive) == 0) {
                found = child;
                break;
            }
            pos = aligned(child->end);
        }
        if (!found)
            return std::nullopt;
        current = found;
    }
    if (current->valueSize == 0)
        return std::nullopt;
    // The view points into m_bytes, so it must not outlive this block.
    return QByteArrayView(m_bytes.constData() + current->valueStart, current->valueSize);
}

std::optional<QString> VersionBlock::queryText(QStringView path) const
{
    const std::optional<QByteArrayView> value = query(path);
    if (!value)
        return std::nullopt;
    QString text;
    // Text without a zero ends with the value, and an odd last byte is ignored.
    for (qsizetype pos = 0; pos + 2 <= value->size(); pos += 2) {
        const auto c = qFromLittleEndian<std::uint16_t>(value->data() + pos);
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

std::optional<std::uint32_t> VersionBlock::fileVersionMS() const
{
    const std::optional<QByteArrayView> fixed = query(u"\\");
    if (!fixed || fixed->size() < FixedInfoSize ||
        qFromLittleEndian<std::uint32_t>(fixed->data()) != FixedInfoSignature)
        return std::nullopt;
    return qFromLittleEndian<std::uint32_t>(fixed->data() + 8);
}

} // namespace identity
