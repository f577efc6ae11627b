// The worker's reading of the program's requests.

#include "fuzzcheck.h"

#include "worker/requestreader.h"

#include <sstream>

// Feeds the bytes to the reader as a stream and adds up what its two callbacks receive, to show
// that no text is made up or handed out twice.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    std::size_t consumed = 0;
    worker::readRequests(
        in,
        [&](const worker::RunRequest &request) {
            FUZZ_CHECK(request.id.find('\n') == std::string::npos);
            for (const std::string &argument : request.arguments) {
                FUZZ_CHECK(argument.find('\n') == std::string::npos);
                // The extra 1 is the line end after the argument, so "abc" counts 4 and an empty
                // argument still counts 1.
                consumed += argument.size() + 1;
            }
            consumed += request.id.size();
        },
        [&](const std::string &id) {
            FUZZ_CHECK(id.find('\n') == std::string::npos);
            consumed += id.size();
        });
    // Nothing read is more than what was sent.
    FUZZ_CHECK(consumed <= size);
    return 0;
}
