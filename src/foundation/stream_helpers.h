#pragma once
// Plain stream helpers of the glyph, layout and file layers: little-endian 32-bit integers, UTF-16
// strings with a 32-bit length, whole string lists, patching bytes at an earlier position, and the
// UTF-8 text files of string lists.
//
// Readers check every length and count against the bytes left in the stream before they allocate; a
// stream that ends early raises EReadError "Stream read error". A negative length or count reads as
// empty.

#include "rtl/format.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qm {

class TStream;
class TStringList;

// Writes count bytes at the absolute position and seeks back to where the stream was; returns that
// position.
int64_t WriteBufferAt(TStream& stream, const void* buffer, int64_t count, int64_t position);

void WriteInt32ToStream(TStream& stream, int32_t value);
int32_t ReadInt32FromStream(TStream& stream);

// The length in UTF-16 code units as a signed 32-bit integer, then the code units little-endian.
void WriteUnicodeStringToStream(TStream& stream, std::u16string_view text);
std::u16string ReadUnicodeStringFromStream(TStream& stream);

// The number of strings as a signed 32-bit integer, then each string as above.
void WriteStringListToStream(const TStringList& strings, TStream& stream);
// Empties the list first, then adds the strings read.
void ReadStringListFromStream(TStringList& strings, TStream& stream);

// The same as SaveToFileUTF8 / LoadFromFileUTF8.
void SaveStringListUTF8(TStringList& list, const std::u16string& fileName);
void LoadStringListUTF8(TStringList& list, const std::u16string& fileName);

// Adds Format(format, args) as a new line.
void AddFormatted(TStringList& list, std::u16string_view format, std::initializer_list<TVarRec> args);

} // namespace qm
