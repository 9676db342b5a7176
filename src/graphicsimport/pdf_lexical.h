#pragma once
// Lexical routines over a PDF or PostScript file held in a memory stream, shared by the PDF reader and
// the EPS reader.
//
// Each routine takes the stream and a position (a byte offset), reads what it names from there, moves the
// position past what it read and stops at the end of the data; a routine that finds nothing of its kind
// leaves the position where it was (unless it says otherwise). Nothing reads outside the stream.
//
// Character classes (PDF): whitespace is NUL, TAB, LF, FF, CR and space; the delimiters are
// "%()/<>[]{}"; every other byte (128 to 255 included) is regular.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TMemoryStream;

// A number as written: an integer, or a real when its text holds a decimal point.
struct TNumberObject {
    bool IsInteger = true;
    int32_t ValueAsInteger = 0;
    double ValueAsReal = 0;
};

// An indirect object's number and generation; (-1, -1) is "none".
struct TObjectInfo {
    int32_t ObjectID = -1;
    int32_t GenerationID = -1;

    friend bool operator==(const TObjectInfo&, const TObjectInfo&) = default;
};

// The size of a memory stream read through a const reference.
int64_t StreamSize(const TMemoryStream& stream);

bool IsPdfWhitespace(uint8_t c);
bool IsPdfDelimiter(uint8_t c);
bool IsPdfRegular(uint8_t c);

double NumberToDouble(const TNumberObject& number);

// True when at least one whitespace byte was skipped.
bool SkipWhitespace(const TMemoryStream& stream, int64_t& position);
// Decimal digits. A run that does not fit a signed 32-bit integer raises EConvertError.
bool ReadUnsigned(const TMemoryStream& stream, int64_t& position, int32_t& value);
// A run of regular bytes.
bool ReadWord(const TMemoryStream& stream, int64_t& position, std::string& word);
// "/" and a word (the word may be empty); false without the slash.
bool ReadNameToken(const TMemoryStream& stream, int64_t& position, std::string& name);
// "%" and everything up to a NUL, LF or CR, which is not consumed.
bool SkipComment(const TMemoryStream& stream, int64_t& position);
// Exactly one whitespace byte.
bool SkipSingleSpace(const TMemoryStream& stream, int64_t& position);
// An optional "-", then digits and "." characters holding at least one digit; with one "." a real. A run
// with more than one "." is no number; a run of integer digits too long for 32 bits raises EConvertError.
bool ReadNumberObject(const TMemoryStream& stream, int64_t& position, TNumberObject& number);
// A string in "(" ")" or "<" ">": the raw text between the outer delimiters, without escape processing or
// hexadecimal decoding. Inside "(" ")" nested parentheses are counted and a backslash takes the byte after
// it into the text uncounted, so "(a\)b)" is the text a\)b; inside "<" ">" the angle brackets are counted.
// Data ending first gives the text read so far.
bool ReadStringLiteral(const TMemoryStream& stream, int64_t& position, std::string& text);
// Bytes 33 to 126, at most maxCount of them (-1: any number).
bool ReadPrintableWord(const TMemoryStream& stream, int64_t& position, std::string& word,
                       int32_t maxCount = -1);
// Whitespace, an unsigned number, whitespace, an unsigned number, whitespace and the word "R" (each
// whitespace at least one byte). On failure the position is left as it was.
bool ReadReference(const TMemoryStream& stream, int64_t& position, TObjectInfo& reference);
// An unsigned number, whitespace, an unsigned number, whitespace and the word "obj". On failure the
// position is left as it was.
bool ReadObjectHeader(const TMemoryStream& stream, int64_t& position, TObjectInfo& header);

// Whether the bytes at the offset equal the text (false where the text would reach past the end).
bool MatchesAt(const TMemoryStream& stream, int64_t offset, std::string_view text);
// The first offset at which the text stands, searching forward from start (a negative start counts as 0)
// or backward from start (at most size - length of the text); -1 when there is none.
int64_t FindInStream(const TMemoryStream& stream, int64_t start, std::string_view text, bool forward);
// Searches a dictionary for a key written with its slash ("/Length"), from the position, at the top level
// only: "<<" opens and ">>" closes a level, and a ">>" at the top level (the end of the outermost
// dictionary) or the end of the data ends the search. The key matches only whole: the byte behind it
// must not be regular ("/Length" never matches "/Length1"). On success the position is the key's offset.
bool FindKey(const TMemoryStream& stream, int64_t& position, std::string_view key);

} // namespace qm
