#include "outputnames.h"

#include "outputfiles.h"

#include "platform/filenames.h"

#include <QFileInfo>

#include <climits>
#include <optional>

namespace pipeline {

namespace {

// What a placeholder stands for in `fields`; nothing for an unknown one.
std::optional<QString> placeholderValue(QStringView key, const NameFields &fields)
{
    if (key == u"name")
        return fields.name;
    if (key == u"effect") {
        // Not translated: a script that picks results up by name must find
        // them whatever the desktop's language.
        return QString(pixelEffect(fields.effect).word);
    }
    if (key == u"scale")
        return QString::number(fields.scale);
    if (key == u"n")
        return QString::number(fields.number);
    return std::nullopt;
}

// Walks the pattern, filling its placeholders from `fields` into `filled`.
// Why it cannot name results; empty when it can.
QString expand(const QString &pattern, const NameFields &fields, QString &filled)
{
    if (pattern.trimmed().isEmpty())
        return OutputNames::tr("the pattern is empty");
    if (pattern.front().isSpace() || pattern.back().isSpace())
        return OutputNames::tr("the pattern begins or ends with a blank");
    bool literalDotsOnly = true;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'/' || c == u'\\')
            return OutputNames::tr("a name cannot hold / or \\: results stay in the "
                                   "destination folder");
        if (c.category() == QChar::Other_Control)
            return OutputNames::tr("a name cannot hold control characters such as line breaks");
        if (c == u'}')
            return OutputNames::tr("a } has no opening {");
        if (c != u'{') {
            literalDotsOnly = literalDotsOnly && c == u'.';
            filled += c;
            continue;
        }
        const qsizetype close = pattern.indexOf(u'}', i + 1);
        if (close < 0)
            return OutputNames::tr("a { has no closing }");
        const QStringView key = QStringView(pattern).sliced(i + 1, close - i - 1);
        const std::optional<QString> value = placeholderValue(key, fields);
        if (!value)
            //: %1 is what the user wrote between braces, braces included. The
            //: placeholders stay as they are.
            return OutputNames::tr("%1 is no placeholder: use {name}, {effect}, {scale} or {n}")
                .arg(QStringLiteral("{%1}").arg(key));
        filled += *value;
        literalDotsOnly = false;
        i = close;
    }
    if (literalDotsOnly)
        return OutputNames::tr("a name of dots alone stands for a folder");
    return {};
}

} // namespace

QString OutputNames::defaultPattern()
{
    return QStringLiteral("{name}");
}

QString OutputNames::problem(const QString &pattern)
{
    QString filled;
    return expand(pattern, {}, filled);
}

ResultName OutputNames::fileName(const QString &pattern, const NameFields &fields,
                                 const QString &format)
{
    QString name;
    if (QString problem = expand(pattern, fields, name); !problem.isEmpty())
        return {{}, problem};
    name += QLatin1Char('.') + format.toLower();
    // A longer name fails on every file system we store on.
    const qsizetype bytes = platform::encodeNativePath(name).size();
    if (bytes > NAME_MAX) {
        //: %1 is the name's length in bytes, %2 the most a file system takes.
        const QString tooLong = tr("the name the pattern gives is too long (%1 bytes; at most %2)");
        return {{}, tooLong.arg(bytes).arg(NAME_MAX)};
    }
    return {name, {}};
}

QString OutputNames::sourceName(const platform::FileName &input)
{
    const QString &path = input.path();
    return splitExtension(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)).stem;
}

OutputChoice OutputNames::choose(const QString &wanted, TakenNames rule, const QSet<QString> &held)
{
    QString free = uniqueFileName(wanted, held);
    if (free == wanted || rule == TakenNames::AddNumber)
        return {free, {}};
    return {{}, takenReason(wanted, held.contains(wanted))};
}

QString OutputNames::takenReason(const QString &path, bool byThisBatch)
{
    const QString name = platform::displayPath(QFileInfo(path).fileName());
    if (byThisBatch)
        //: Why a picture was skipped. %1 is the result's file name.
        return tr("skipped: another picture of this batch takes the name %1").arg(name);
    //: Why a picture was skipped. %1 is the result's file name.
    return tr("skipped: the destination already holds %1").arg(name);
}

} // namespace pipeline
