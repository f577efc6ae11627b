// The program's reading of what its worker writes on the reply channel,
// line by line.

#include "fuzzcheck.h"

#include "pipeline/workerreply.h"
#include "worker/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    for (const QByteArray &text : bytes.split('\n')) {
        const pipeline::WorkerReply reply = pipeline::readWorkerReply(text);
        using Kind = pipeline::WorkerReply::Kind;
        // Only a whole line that begins with the mark speaks for the worker.
        FUZZ_CHECK((reply.kind == Kind::Unmarked) != text.startsWith(worker::ReplyMark));
        FUZZ_CHECK(reply.words.size() < text.size() || reply.kind == Kind::Unmarked);
        if (reply.kind == Kind::Done) {
            FUZZ_CHECK(reply.message == reply.message.trimmed());
            // What a failure says is shown, never obeyed.
            for (const QChar c : reply.message)
                FUZZ_CHECK(c == u'\t' || c == u'\n' ||
                           (c.unicode() >= 0x20 && c.unicode() != 0x7f &&
                            (c.unicode() < 0x80 || c.unicode() > 0x9f)));
        }
    }
    return 0;
}
