#pragma once

#include <QString>
#include <QStringView>

namespace pipeline {

// The text with each control character but the tab and the line break
// written out ("\x07"): what the tool prints may quote a picture's own
// bytes, which are shown, never obeyed by a terminal or the log pane.
QString printableText(QStringView text);

// The record of one tool run, as the hidden log shows it: the frame of
// lines around the tool's output, which is kept up to its last
// MaximumOutput characters so a tool that prints without end cannot fill
// the memory. Lines end in "\n"; output is added as it came, less its
// terminal codes and with other control characters written out (see
// printableText()).
class CommandLog
{
public:
    static constexpr qsizetype MaximumOutput = qsizetype{1024} * 1024;

    void clear();
    // The frame around a run, the same for the command-line tool and the
    // warm worker: the opening line, and after the output the closing
    // lines, which say "completed successfully" only for a run that did.
    void openRun();
    void closeRun(bool succeeded);
    // Adds a line of the frame, starting a new one first when the text
    // does not end in one.
    void addLine(const QString &line);
    // Adds what the tool printed.
    void addOutput(const QString &text);
    const QString &text() const { return m_text; }
    // The last line the tool printed that holds more than blanks.
    QString lastOutputLine() const;

private:
    QString m_text;
    qsizetype m_outputStart = -1; // where the tool's output begins in m_text
    qsizetype m_outputEnd = -1;   // and where the closing lines begin
    QString m_pendingCode;        // a terminal code cut off between two reads
};

} // namespace pipeline
