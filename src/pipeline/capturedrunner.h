#pragma once

#include "toolcommand.h"

#include <QString>

namespace pipeline {

// The record of one tool run, as the hidden log shows it. Lines end in
// "\n"; output is added as it came.
class CommandLog
{
public:
    void clear() { m_text.clear(); }
    // Adds a line, starting a new one first when the text does not end in one.
    void addLine(const QString &line);
    void addText(const QString &text) { m_text += text; }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Runs `program` with the command's arguments in `workingFolder`, waits for
// it without a time limit and adds everything it prints, standard output
// and standard error in the order they came, to the log between an opening
// and the closing lines. The exit status is not looked at: callers judge a
// run by the files it leaves.
void runCaptured(const QString &program, const ToolCommand &command, const QString &workingFolder,
                 CommandLog &log);

} // namespace pipeline
