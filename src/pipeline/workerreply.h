#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The program's side of the worker's lines (worker/protocol.h), read
// without the process, so that any bytes can be tried on it.
namespace pipeline {

// One of the worker's lines, split at its reply mark: what G'MIC printed
// before it, and the reply after it.
struct WorkerLine
{
    QByteArrayView output; // G'MIC's, for the log; empty before a reply alone
    bool hasOutput = false;
    bool hasReply = false;
    QByteArrayView reply; // after the mark, when there is one
};
WorkerLine splitWorkerLine(QByteArrayView line);

// A reply as the program reads it.
struct WorkerReply
{
    enum class Kind
    {
        Ready, // "ready <protocol> <gmic>"
        Done,  // "done <id> <outcome> [message]"
        Other  // nothing the program knows
    };
    Kind kind = Kind::Other;
    int protocol = 0; // Ready
    int gmicVersion = 0;
    quint64 id = 0; // Done; 0 for none, which no run has
    QByteArray outcome;
    QString message; // after a failure's outcome, without surrounding blanks
};
WorkerReply readWorkerReply(QByteArrayView line);

} // namespace pipeline
