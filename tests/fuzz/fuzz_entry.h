// The end of every libFuzzer entry: a finding of the shared body is printed and aborts the run, so that
// libFuzzer saves the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qm::fuzz {

inline int FuzzEntryResult(const char* target, const std::string& finding) {
    if (!finding.empty()) {
        std::fprintf(stderr, "%s finding: %s\n", target, finding.c_str());
        std::abort();
    }
    return 0;
}

} // namespace qm::fuzz
