#include "workerreply.h"

#include "worker/protocol.h"

#include <QList>

namespace pipeline {

WorkerLine splitWorkerLine(QByteArrayView line)
{
    WorkerLine split;
    // A reply may follow a message of G'MIC's that did not end its line.
    const qsizetype mark = line.indexOf(worker::ReplyMark);
    split.hasOutput = mark != 0;
    split.output = line.first(mark < 0 ? line.size() : mark);
    split.hasReply = mark >= 0;
    if (split.hasReply)
        split.reply = line.sliced(mark + 1);
    return split;
}

WorkerReply readWorkerReply(QByteArrayView line)
{
    WorkerReply reply;
    const QList<QByteArray> words = line.toByteArray().split(' ');
    if (words.size() == 3 && words[0] == worker::Ready) {
        reply.kind = WorkerReply::Kind::Ready;
        reply.protocol = words[1].toInt();
        reply.gmicVersion = words[2].toInt();
    } else if (words.size() >= 3 && words[0] == worker::Done) {
        reply.kind = WorkerReply::Kind::Done;
        reply.id = words[1].toULongLong();
        reply.outcome = words[2];
        const qsizetype start = words[0].size() + words[1].size() + words[2].size() + 3;
        if (start < line.size())
            reply.message = QString::fromLocal8Bit(line.sliced(start)).trimmed();
    }
    return reply;
}

} // namespace pipeline
