/*
 * Holds the update check's decisions and text formats as functions that keep no state between
 * calls. They cap the day's contacts, split a reply and read tagged values, judge a version and
 * describe the system. scrambleText() and unscrambleText() walk the same key sequence, so changing
 * the seed, nextKey() or just one of the two makes links already stored unreadable.
 */
#include "updaterules.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSysInfo>

namespace update {

namespace {

// Any fixed values serve, as long as writing and reading use the same.
constexpr quint16 ScrambleSeed = 0x5A3C;
constexpr quint32 ScrambleMultiplier = 52845;
constexpr quint32 ScrambleAddend = 22719;

quint16 nextKey(quint16 key, quint8 storedByte)
{
    // The largest sum, (255 + 65535) * 52845 + 22719 = 3476695269, still fits an unsigned 32-bit
    // integer, so nothing wraps before the remainder is taken.
    return quint16(((storedByte + quint32(key)) * ScrambleMultiplier + ScrambleAddend) % 65536u);
}

bool isInteger(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return false;
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

} // namespace

std::optional<int> nextContactCount(const QString &lastCheckDate, int lastCheckCount,
                                    const QString &today)
{
    // The dates are only compared for equality, so a clock set back also starts a new day. Within
    // a day, a count of 4 gives 5 and a count of 5 gives nothing.
    if (lastCheckDate != today)
        return 1;
    if (lastCheckCount >= ContactsPerDay)
        return std::nullopt;
    return lastCheckCount + 1;
}

QStringList replyLines(const QString &reply)
{
    // CR LF stands first in the pattern; otherwise such a break would count as two and leave an
    // empty line between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = reply.split(lineBreak);
    // A final line break ends the last line; it starts no empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString extractTag(const QString &line, const QString &tag)
{
    if (line.isEmpty() || tag.isEmpty())
        return {};
    const QString open = QLatin1Char('<') + tag.toLower() + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag.toLower() + QLatin1Char('>');
    // With tag "ver" and value "2.1" the line has 5 + 3 + 6 = 14 characters and sliced(5, 3)
    // returns the value. Only the tag is lowered, so capitals in the line's own tags do not match.
    if (line.size() < open.size() + close.size() || !line.startsWith(open) || !line.endsWith(close))
        return {};
    return line.sliced(open.size(), line.size() - open.size() - close.size());
}

bool isAnnouncedVersion(const QString &latest, const QString &current)
{
    // A longer text is no version, and would make a notice of any size.
    if (latest == current || latest.size() > MaxVersionLength)
        return false;
    // "2.10.3" becomes 2103 and passes; "2.5b" fails, and so does "10.200.300.4000", whose joined
    // digits exceed an int. Nothing compares the order, so an older version passes too.
    QString digits = latest;
    digits.remove(QLatin1Char('.'));
    return isInteger(digits);
}

QString scrambleText(const QString &text)
{
    const QByteArray plain = text.toUtf8();
    QByteArray stored(plain.size(), '\0');
    quint16 key = ScrambleSeed;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const auto out = quint8(quint8(plain.at(i)) ^ quint8(key >> 8));
        stored[i] = char(out);
        // The key advances on the scrambled byte, which the reader has as well. The first "A"
        // (0x41) meets 0x5A and is stored as 1B; the key becomes 0xD1CA, so a second "A" is stored
        // as 90.
        key = nextKey(key, out);
    }
    return QString::fromLatin1(stored.toHex().toUpper());
}

QString unscrambleText(const QString &hex)
{
    const QString digits = hex.toUpper();
    const qsizetype pairs = digits.size() / 2;
    QByteArray plain(pairs, '\0');
    quint16 key = ScrambleSeed;
    for (qsizetype i = 0; i < pairs; ++i) {
        bool ok = false;
        const auto stored = quint8(digits.mid(2 * i, 2).toUInt(&ok, 16));
        // toUInt would take a sign or a blank; only two hex digits count.
        const auto isHex = [](QChar c) {
            return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                   (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        };
        if (!ok || !isHex(digits.at(2 * i)) || !isHex(digits.at(2 * i + 1)))
            return {};
        plain[i] = char(stored ^ quint8(key >> 8));
        key = nextKey(key, stored);
    }
    return QString::fromUtf8(plain);
}

QString formatOperatingSystem(const QString &name, int major, int minor, int build, int servicePack,
                              bool is64Bit)
{
    const QString edition =
        is64Bit ? QStringLiteral("64-bit Edition") : QStringLiteral("32-bit Edition");
    const QString servicePackText =
        servicePack != 0 ? QStringLiteral(" Service Pack %1").arg(servicePack) : QString();
    // One arg() call fills the markers in a single pass, so a percent sign with a digit inside the
    // name stays as it is.
    return QStringLiteral("%1%2 (Version %3.%4, Build %5, %6)")
        .arg(name, servicePackText, QString::number(major), QString::number(minor),
             QString::number(build), edition);
}

QString operatingSystemDescription()
{
    // "12" or "22.04": the distribution's version; a third part, if any, is
    // the nearest thing to a build number.
    const QStringList parts = QSysInfo::productVersion().split(QLatin1Char('.'));
    // A missing or non-numeric part counts as 0, and "22.04" yields 22 and 4, which is shown as
    // "22.4".
    const auto part = [&parts](qsizetype i) { return i < parts.size() ? parts.at(i).toInt() : 0; };
    return formatOperatingSystem(QSysInfo::prettyProductName(), part(0), part(1), part(2), 0,
                                 QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")));
}

QString localeName(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return QStringLiteral("xx");
    return locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QString updateStoreFileName(const QString &title)
{
    // Titles are ASCII in practice; anything else is digested as UTF-8.
    return QString::fromLatin1(QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Md5)
                                   .toHex()
                                   .toUpper()) +
           QStringLiteral(".ini");
}

} // namespace update
