#pragma once
// Which layout source language a compile reads.

#include <cstdint>

namespace qm {

enum class TOpenTypeCompilerType : uint8_t { dcOTLFD, dcFEA, dcVOLT };

} // namespace qm
