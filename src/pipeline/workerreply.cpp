#include "workerreply.h"

#include "commandlog.h"
#include "worker/protocol.h"

#include <QList>

namespace pipeline {

WorkerReply readWorkerReply(QByteArrayView line)
{
    WorkerReply reply;
    if (!line.startsWith(worker::ReplyMark)) {
        reply.kind = WorkerReply::Kind::Unmarked;
        return reply;
    }
    line = line.sliced(1);
    reply.words = line;
    // What G'MIC printed: text for the log, whatever it holds.
    const QByteArrayView messageVerb(worker::Message);
    if (line.startsWith(messageVerb) && line.sliced(messageVerb.size()).startsWith(' ')) {
        // Raw: the log removes terminal codes before it writes out the
        // other control characters.
        reply.kind = WorkerReply::Kind::Message;
        reply.words = line.sliced(messageVerb.size() + 1);
        return reply;
    }
    const QList<QByteArray> words = line.toByteArray().split(' ');
    if (words.size() == 3 && words[0] == worker::Ready) {
        reply.kind = WorkerReply::Kind::Ready;
        reply.protocol = words[1].toInt();
        reply.gmicVersion = words[2].toInt();
    } else if (words.size() >= 3 && words[0] == worker::Done) {
        reply.kind = WorkerReply::Kind::Done;
        reply.id = words[1].toULongLong();
        reply.outcome = words[2];
        // G'MIC's own words, which may quote the picture: shown, never obeyed.
        const qsizetype start = words[0].size() + words[1].size() + words[2].size() + 3;
        if (start < line.size())
            reply.message = printableText(QString::fromLocal8Bit(line.sliced(start))).trimmed();
    }
    return reply;
}

} // namespace pipeline
