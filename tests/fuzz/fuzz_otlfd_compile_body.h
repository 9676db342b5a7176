// One fuzz input through the compiler front as otlfd source: compiled into a new feature set, then
// syntax-checked, each against a fresh small font. What counts as a finding is in fuzz_layout_compile.h.
#pragma once

#include "fuzz_layout_compile.h"

namespace qm::fuzz {

inline std::string FuzzOTLFDCompileInput(const uint8_t* data, size_t size) {
    return FuzzLayoutCompileInput(TOpenTypeCompilerType::dcOTLFD, data, size);
}

} // namespace qm::fuzz
