#pragma once
// The values of a PDF file (numbers, strings, names, arrays, dictionaries, streams, references), the
// parser that reads one value at a position of the file's memory stream, and the stream filters
// (FlateDecode with PNG and TIFF predictors, ASCII85Decode).
//
// Parsing works in place on the memory of the stream that holds the whole file. A dictionary may belong
// to a document (TPSDocument), through which ValueAsInteger resolves an indirect reference; a dictionary
// parsed without one resolves none. Values nest at most kMaxPdfNesting levels deep; deeper nesting raises
// EPDFError.

#include "graphicsimport/pdf_lexical.h"
#include "rtl/exceptions.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TMemoryStream;
class TPSDocument;

// Unreadable or hostile PDF data; the message names the object and the key where one is known.
QM_DECLARE_EXCEPTION(EPDFError, Exception)

// Arrays and dictionaries nested deeper than this are refused (PDF writers stay far below it).
inline constexpr int32_t kMaxPdfNesting = 256;
// Inflated, a stream of a PDF, EPS or Illustrator file may be at most this long (as an SVG document of a
// font): a small deflate bomb could otherwise claim about a thousand times its size.
inline constexpr int64_t kMaxInflatedSize = int64_t{64} << 20;

enum class TObjectType : uint8_t {
    otNotProcessed,
    otUnknown,
    otNotSupported,
    otBoolean,
    otNumeric,
    otString,
    otName,
    otArray,
    otDictionary,
    otStream,
    otNull,
    otIndirectReference
};

class TArrayObject;
class TDictionary;

class TObjectValue {
public:
    TObjectValue();
    ~TObjectValue();
    TObjectValue(const TObjectValue&) = delete;
    TObjectValue& operator=(const TObjectValue&) = delete;

    TObjectType ObjectType = TObjectType::otNotProcessed;
    // A name without its slash, or the raw bytes of a string.
    std::string ValueName;
    TNumberObject ValueNumeric;
    bool ValueBoolean = false;
    // Always there; filled for arrays.
    std::unique_ptr<TArrayObject> ValueArray;
    // A dictionary, also the dictionary of a stream.
    std::unique_ptr<TDictionary> ValueDictionary;
    // For a stream, the offset of its first data byte in the stream it was parsed from.
    int64_t StreamOffset = 0;
    TObjectInfo IndirectObject;
};

class TArrayObject {
public:
    TObjectList<TObjectValue> TheValues;

    int32_t Count() const { return TheValues.Count(); }
    TObjectValue* Get(int32_t index) const { return TheValues.Items(index); }
    // Parses "[" values "]" from the offset (which is moved behind what was read); nothing unless "[" stands
    // there. document resolves the references of dictionaries inside (may be null).
    void Fill(const TMemoryStream& TheStream, int64_t& TheOffset, TPSDocument* document = nullptr,
              int32_t depth = 0);
};

class TDictionaryEntry {
public:
    TDictionaryEntry(std::string key) : FKey(std::move(key)) {}
    const std::string& Key() const { return FKey; }
    TObjectValue& Value() { return FValue; }
    const TObjectValue& Value() const { return FValue; }

private:
    std::string FKey;
    TObjectValue FValue;
};

class TDictionary {
public:
    // A dictionary over the stream, of the document that resolves its references (may be null).
    explicit TDictionary(const TMemoryStream& TheStream, TPSDocument* document = nullptr);

    // In file order; duplicate keys remain.
    TObjectList<TDictionaryEntry> TheEntries;
    const TMemoryStream* DocumentStream;
    TPSDocument* Document;

    int32_t Count() const { return TheEntries.Count(); }
    TDictionaryEntry* Get(int32_t index) const { return TheEntries.Items(index); }

    // Parses "<<" entries ">>" from the position, which is moved behind what was read.
    void Parse(int64_t& position, int32_t depth = 0);
    // Parses the dictionary of the document's indirect object with that number; false without a document or
    // such an object, or when its value is no dictionary.
    bool Load(const TObjectInfo& TheObjectInfo);

    // The last entry with the key whose value is a name / a reference / a dictionary; the first holding an
    // array; the last holding an integer, directly or as a reference (resolved through the document) to an
    // object whose value is an integer.
    bool ValueAsName(std::string_view TheKey, std::string& value) const;
    bool ValueAsIndirectReference(std::string_view TheKey, TObjectInfo& value) const;
    bool ValueAsDictionary(std::string_view TheKey, TDictionary*& value) const;
    bool ValueAsArray(std::string_view TheKey, TArrayObject*& value) const;
    bool ValueAsInteger(std::string_view TheKey, int32_t& value) const;
    // The value of the last entry with the key, of any kind; null when there is none.
    const TObjectValue* LastValue(std::string_view TheKey) const;
};

// Parses the value at the position into value; false when no value stands there. The position moves
// behind what was read (for a number that is no reference, right behind the number).
bool ParseValue(const TMemoryStream& stream, int64_t& position, TObjectValue& value,
                TPSDocument* document = nullptr, int32_t depth = 0);

// Applies one filter ("FlateDecode"/"Fl", "ASCII85Decode"/"A85") and appends its output to dest; false
// (nothing written) for any other filter or a predictor that cannot be undone.
bool DecodeFilter(const TMemoryStream& source, TMemoryStream& dest, std::string_view filterName,
                  int32_t predictor, int32_t columns, int32_t colors = 1, int32_t bitsPerComponent = 8);
// Inflates count bytes from offset (the whole source when either is -1) as one zlib stream and appends
// them to dest. Corrupt or truncated data raises EZDecompressionError, as does output beyond
// kMaxInflatedSize.
void InflateStream(const TMemoryStream& source, TMemoryStream& dest, int64_t offset = -1, int64_t count = -1);
// Undoes the prediction of predictor 2 (TIFF: each sample is the difference from the one to its left) or
// 10 to 15 (PNG: each row has its own filter byte, None, Sub, Up, Average or Paeth) and appends the
// result to dest; any other predictor copies. A row of PNG data with an unknown filter byte, or a
// sample size other than 8 or 16 bits under predictor 2, gives false and writes nothing.
bool DecodePredictor(const TMemoryStream& source, TMemoryStream& dest, int32_t predictor, int32_t columns,
                     int32_t colors = 1, int32_t bitsPerComponent = 8);
// Decodes ASCII85 data up to "~>" and appends it to dest; malformed groups are dropped.
void DecodeASCII85(const TMemoryStream& source, TMemoryStream& dest);

} // namespace qm
