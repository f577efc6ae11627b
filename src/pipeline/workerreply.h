#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The program's side of the worker's lines (worker/protocol.h), read
// without the process, so that any bytes can be tried on it.
namespace pipeline {

// One whole line of the worker's reply channel, as the program reads it.
struct WorkerReply
{
    enum class Kind
    {
        Ready,    // "ready <protocol> <gmic>"
        Done,     // "done <id> <outcome> [message]"
        Message,  // "message <text>": what G'MIC printed
        Other,    // marked, but nothing the program knows
        Unmarked, // without the mark: no worker writes so
    };
    Kind kind = Kind::Other;
    int protocol = 0; // Ready
    int gmicVersion = 0;
    quint64 id = 0; // Done; 0 for none, which no run has
    QByteArray outcome;
    // A failure's words after its outcome, without surrounding blanks:
    // text to show, its control characters written out.
    QString message;
    // The line after the mark; for a Message, G'MIC's text as it printed it.
    QByteArrayView words;
};
WorkerReply readWorkerReply(QByteArrayView line);

} // namespace pipeline
