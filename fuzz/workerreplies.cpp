// The program's reading of what its worker writes: G'MIC's messages and
// replies, line by line.

#include "fuzzcheck.h"

#include "pipeline/workerreply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    for (const QByteArray &text : bytes.split('\n')) {
        const pipeline::WorkerLine line = pipeline::splitWorkerLine(text);
        FUZZ_CHECK(line.output.size() + (line.hasReply ? 1 + line.reply.size() : 0) == text.size());
        FUZZ_CHECK(line.hasOutput || line.hasReply);
        if (!line.hasReply)
            continue;
        const pipeline::WorkerReply reply = pipeline::readWorkerReply(line.reply);
        if (reply.kind == pipeline::WorkerReply::Kind::Done) {
            FUZZ_CHECK(reply.message.size() <= line.reply.size());
            FUZZ_CHECK(reply.message == reply.message.trimmed());
        }
    }
    return 0;
}
