#include "commandlog.h"

#include <QList>
#include <QStringView>

#include <algorithm>

namespace pipeline {

namespace {

constexpr char16_t Escape = u'\x1b';

// Where the terminal code starting at `at` ends: after "ESC [", its
// parameters and its final character; after ESC and one character for the
// short forms. -1 when the text ends first.
qsizetype codeEnd(const QString &text, qsizetype at)
{
    if (at + 1 >= text.size())
        return -1;
    if (text[at + 1].unicode() < 0x20)
        return at + 1; // a stray ESC; the line break or tab after it stays
    if (text[at + 1] != u'[')
        return at + 2;
    for (qsizetype i = at + 2; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || c > 0x3F) // past parameters and intermediates: the final character
            return i + 1;
    }
    return -1;
}

// The text the tool printed without the terminal's control sequences, with
// which it colours its messages even into a pipe. A sequence cut off at the
// end of `text` waits in `pending` for the rest.
QString withoutTerminalCodes(const QString &text, QString &pending)
{
    QString input = pending + text;
    pending.clear();
    qsizetype escape = input.indexOf(Escape);
    if (escape < 0)
        return input;
    QString clean;
    clean.reserve(input.size());
    qsizetype from = 0;
    while (escape >= 0) {
        clean += QStringView(input).mid(from, escape - from);
        const qsizetype end = codeEnd(input, escape);
        if (end < 0) {
            pending = input.mid(escape);
            return clean;
        }
        from = end;
        escape = input.indexOf(Escape, from);
    }
    clean += QStringView(input).mid(from);
    return clean;
}

bool isControl(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString printableText(QStringView text)
{
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return isControl(c.unicode()); }))
        return text.toString();
    QString printable;
    printable.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            printable += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            printable += c;
    }
    return printable;
}

void CommandLog::clear()
{
    m_text.clear();
    m_outputStart = -1;
    m_outputEnd = -1;
    m_pendingCode.clear();
}

void CommandLog::openRun()
{
    addLine(QStringLiteral("Commencing processing..."));
}

void CommandLog::closeRun(bool succeeded)
{
    addLine(succeeded ? QStringLiteral("Processing completed successfully.")
                      : QStringLiteral("Processing failed."));
    addLine(QString(34, QLatin1Char('*')));
    addLine(QString());
}

void CommandLog::addLine(const QString &line)
{
    if (m_outputStart >= 0 && m_outputEnd < 0)
        m_outputEnd = m_text.size();
    if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n')))
        m_text += QLatin1Char('\n');
    m_text += line;
    m_text += QLatin1Char('\n');
}

void CommandLog::addOutput(const QString &text)
{
    Q_ASSERT(m_outputEnd < 0);
    if (m_outputStart < 0)
        m_outputStart = m_text.size();
    m_text += printableText(withoutTerminalCodes(text, m_pendingCode));
    const qsizetype excess = m_text.size() - m_outputStart - MaximumOutput;
    if (excess > 0)
        m_text.remove(m_outputStart, excess);
}

QString CommandLog::lastOutputLine() const
{
    if (m_outputStart < 0)
        return {};
    const qsizetype end = m_outputEnd < 0 ? m_text.size() : m_outputEnd;
    const QStringView output = QStringView(m_text).mid(m_outputStart, end - m_outputStart);
    const auto lines = output.split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->trimmed().isEmpty())
            return line->trimmed().toString();
    }
    return {};
}

} // namespace pipeline
