#pragma once
// Times a Python peer (fontTools) beside our code: the peer script measures itself and prints its
// seconds per run on its first line of output.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qm::bench {

// The seconds the command prints on its first line; 0 when it cannot run, prints nothing or exits
// with a failure, so that a missing peer shows as 0 instead of a made-up ratio.
inline double PythonPeerSeconds(const std::string& aCommand) {
    double seconds = 0;
    if (FILE* pipe = ::popen(aCommand.c_str(), "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof(line), pipe)) {
            seconds = std::atof(line);
        }
        // The rest is read too: a peer that prints more would otherwise die of a closed pipe.
        while (std::fgets(line, sizeof(line), pipe)) {
        }
        if (::pclose(pipe) != 0) {
            seconds = 0;
        }
    }
    return seconds;
}

} // namespace qm::bench
