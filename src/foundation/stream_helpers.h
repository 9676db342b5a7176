#pragma once
// Plain stream helpers of the glyph, layout and file layers: little-endian 32-bit integers, UTF-16
// strings with a 32-bit length, whole string lists, patching bytes at an earlier position, and the
// UTF-8 text files of string lists.
//
// Readers check every length and count against the bytes left in the stream before they allocate; a
// stream that ends early raises EReadError "Stream read error" (or the detailed text below, where asked).
// A negative length or count reads as empty.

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

// How a failure is worded. Plain: the stream's own EReadError "Stream read error" / EWriteError "Stream
// write error". Detailed: a read error names the value and the bytes it needed and found ("Stream read
// error: text needs 6 bytes, 3 left"), a write error the size that does not fit, as the typed readers
// and writers of font and project streams do.
enum class TStreamErrorText : uint8_t { Plain, Detailed };

// Raises EReadError "Stream read error: <what> needs <needed> byte(s), <available> left" (a negative
// available counts as 0).
[[noreturn]] void RaiseDetailedReadError(std::u16string_view what, int64_t needed, int64_t available);
// Reads exactly count bytes; a stream that ends first raises the detailed error with the bytes it gave.
void ReadExactOrRaiseDetailed(TStream& stream, void* buffer, int64_t count, std::u16string_view what);
// The detailed error unless the stream holds count more bytes; checked before anything is allocated for
// a count read from the stream.
void RequireRemainingDetailed(TStream& stream, int64_t count, std::u16string_view what);

void WriteInt32ToStream(TStream& stream, int32_t value);
int32_t ReadInt32FromStream(TStream& stream);

// The length in UTF-16 code units as a signed 32-bit integer, then the code units little-endian. A text
// longer than a 32-bit length can say raises EWriteError; a detailed read error names the length
// "Integer" and the code units "text".
void WriteUnicodeStringToStream(TStream& stream, std::u16string_view text,
                                TStreamErrorText errors = TStreamErrorText::Plain);
std::u16string ReadUnicodeStringFromStream(TStream& stream,
                                           TStreamErrorText errors = TStreamErrorText::Plain);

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
