// The cursors of the glyph window by number: the shell's standard ones (negative) and the tools' own.
#pragma once

#include <cstdint>

namespace qm {

using TCursor = int16_t;

namespace glyphcursor {
// Gives each cursor of the glyph window a fixed number as a 16-bit compile-time constant, so that
// code can pass and compare cursors by number.
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
// From here on the numbers are positive, so they cannot collide with the shell's, which are zero
// or below. They run from 5 to 24 without a 6, so a value cannot be worked out by counting
// entries: the second one is already 7.
inline constexpr TCursor ZtZOOMIN = 5;
inline constexpr TCursor ZtSELECTCONTOUR = 7;
inline constexpr TCursor ZtSELECTPOINT = 8;
inline constexpr TCursor ZtMOVECONTOUR = 9;
inline constexpr TCursor ZtMOVEPOINT = 10;
inline constexpr TCursor ZtROTATE = 11;
inline constexpr TCursor ZtADDCONTOUR = 12;
inline constexpr TCursor ZtGUIDELINED = 13;
inline constexpr TCursor ZtDUPLICATE = 14;
inline constexpr TCursor ZtFREEHAND = 15;
inline constexpr TCursor ZtMEASURE = 16;
inline constexpr TCursor ZtZOOMOUT = 17;
inline constexpr TCursor ZtKNIFE = 18;
inline constexpr TCursor ZtNEWRECTANGLE = 19;
inline constexpr TCursor ZtNEWELLIPSE = 20;
inline constexpr TCursor ZtFREEDRAW = 21;
inline constexpr TCursor ZtFREEDRAWBUSY = 22;
inline constexpr TCursor ZtPAINTBUCKET = 23;
inline constexpr TCursor ZtSEGMENT = 24;
} // namespace glyphcursor

} // namespace qm
