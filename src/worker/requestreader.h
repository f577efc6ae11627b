#pragma once

// How the worker reads the program's requests (see protocol.h): on its own,
// without G'MIC, so that it can be tried on any input.

#include "protocol.h"

#include <cstdlib>
#include <istream>
#include <string>
#include <vector>

namespace worker {

struct RunRequest
{
    std::string id;
    std::vector<std::string> arguments;
};

// Reads requests from `in` until it ends or says something no program
// says: each "run" with its arguments goes to `run(RunRequest)`, each
// "abort" to `abort(id)`. A run whose arguments the input cuts short is
// dropped, and reading ends with it.
template <typename OnRun, typename OnAbort>
void readRequests(std::istream &in, OnRun &&run, OnAbort &&abort)
{
    std::string line;
    while (std::getline(in, line)) {
        const auto space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::string rest =
            space == std::string::npos ? std::string() : line.substr(space + 1);
        if (verb == Abort) {
            abort(rest);
        } else if (verb == Run) {
            const auto gap = rest.find(' ');
            if (gap == std::string::npos)
                return;
            RunRequest request{rest.substr(0, gap), {}};
            const unsigned long count = std::strtoul(rest.c_str() + gap + 1, nullptr, 10);
            for (unsigned long i = 0; i < count && std::getline(in, line); ++i)
                request.arguments.push_back(line);
            if (request.arguments.size() != count)
                return;
            run(std::move(request));
        } else {
            return; // not the program speaking
        }
    }
}

} // namespace worker
