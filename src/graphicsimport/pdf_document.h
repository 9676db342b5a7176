#pragma once
// The PDF reader: reads a PDF file (or PDF data from the clipboard) far enough to get its first page, the
// page's box, its page description (the decoded content streams, joined) and the Illustrator private
// data attached to it.
//
// The cross-reference data is found from the end of the file: tables and streams, each section followed
// through /Prev (and a hybrid file's /XRefStm) until a section already read; every object is registered
// unparsed and parsed on first use, the objects of an object stream all at once when it is first needed.
// The entry of the newest section wins for an object number. Encrypted documents are not read. The state
// of one load belongs to its document: documents may be read one after another or side by side.
//
// Bad data: a missing header, "%%EOF" or "startxref", or cross-reference data that cannot be read leaves
// the document without a box (callers report the data as unsupported). A page tree that leads back to an
// ancestor, objects nested or referring to each other too deeply, and a stream's /Length reaching past the
// end raise EPDFError or EReadError naming the object and the key; corrupt Flate data raises
// EZDecompressionError.

#include "graphicsimport/pdf_objects.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm {

class TPSDocument;

enum class TEntryType : uint8_t { etUnsupported, etFree, etInUse, etCompressed };

// One indirect object.
class TPSObject {
public:
    TPSObject(TPSDocument& document, int32_t objectID, TEntryType entryType);
    TPSObject(const TPSObject&) = delete;
    TPSObject& operator=(const TPSObject&) = delete;

    TEntryType EntryType() const { return fEntryType; }
    int32_t ObjectID() const { return FObjectID; }
    int32_t GenerationID() const { return FGenerationID; }
    int32_t ObjectStreamID() const { return fObjectStreamID; }
    int64_t Offset() const { return FOffset; }
    TObjectValue& ObjectValue() { return FObjectValue; }
    TMemoryStream& DecodedDataStream() { return FDecodedDataStream; }
    const TObjectInfo& Root() const { return fRoot; }
    int32_t StreamIndex() const { return fStreamIndex; }
    // For an object stream, the objects it holds in the order of its header (not owned).
    const std::vector<TPSObject*>& StreamObjects() const { return fStreamObjects; }

    // Parses the object on first use: its header at Offset, its value, and for a stream its data, decoded
    // through its filters (an object stream also parses every object it holds).
    void ValueRequired();

private:
    friend class TPSDocument;

    void ParseValueAndData();
    void ReadStreamData();
    // The raw data through the stream's filters into DecodedDataStream; false for a filter not supported.
    bool DecodeStreamData(const TMemoryStream& raw);
    void ParseObjectStream();

    TPSDocument& fDocument;
    TEntryType fEntryType;
    int32_t FObjectID;
    int32_t FGenerationID = 0;
    int32_t fObjectStreamID = -1;
    int64_t FOffset = 0;
    TObjectValue FObjectValue;
    TMemoryStream FDecodedDataStream;
    TObjectInfo fRoot;
    int32_t fStreamIndex = 0;
    std::vector<TPSObject*> fStreamObjects;
};

class TPSDocument {
public:
    TPSDocument();
    ~TPSDocument();
    TPSDocument(const TPSDocument&) = delete;
    TPSDocument& operator=(const TPSDocument&) = delete;

    // Frees all objects, empties ContentsStream and makes the box invalid; Root and Encrypt become none.
    // IllustratorStream and the header are kept.
    void Clear();
    // Reads the whole file and loads it; the file's bytes are held only during the call, so what callers
    // need is copied into ContentsStream and IllustratorStream. File errors are raised.
    void LoadFromFile(const std::u16string& Filename);
    // Reads a PDF held in memory; the stream must stay alive while objects are used.
    void LoadFromStream(TMemoryStream& TheStream);

    int32_t Count() const { return TheObjects.Count(); }
    TPSObject* Get(int32_t Index) const { return TheObjects.Items(Index); }
    // ValueRequired on every object, in order / on the object found with FindObject.
    void ProcessAllObjects();
    void ProcessTester(int32_t ObjectID, int32_t GenerationID);

    // The registered object with that number, or a new one: for etInUse a is the offset and b the
    // generation, for etCompressed a is the object stream's number and b the index in it.
    TPSObject* FindOrAddObject(int32_t number, int64_t a, int32_t b, TEntryType entryType);
    // The object with that number and generation; for a compressed object the one parsed from its object
    // stream. Null when there is none.
    TPSObject* FindObject(const TObjectInfo& info);

    const TObjectInfo& Root() const { return FRoot; }
    const TObjectInfo& Encrypt() const { return FEncrypt; }
    const std::string& Header() const { return FHeader; }
    // The PDF being read (null outside a load from a file).
    TMemoryStream* DocumentStream() const { return fDocumentStream; }

    TObjectList<TPSObject> TheObjects;
    TMemoryStream ContentsStream;
    TMemoryStream IllustratorStream;
    bool TheBoundingBoxValid = false;
    double TheBoundingBoxLeft = 0;
    double TheBoundingBoxRight = 0;
    double TheBoundingBoxTop = 0;
    double TheBoundingBoxBottom = 0;

private:
    friend class TPSObject;

    // The cross-reference section at the offset and every older one it leads to; false when a section
    // cannot be read (no page is read then).
    bool ReadCrossReferenceSections(int64_t offset);
    bool ReadCrossReferenceTable(int64_t& position);
    bool ProcessXRefStream(TPSObject& object);
    // The cross-reference stream at the offset: its registered object, or (when a newer section gave its
    // number to another object) one of its own, held by detached.
    TPSObject& XRefStreamAt(int64_t offset, const TObjectInfo& header, std::unique_ptr<TPSObject>& detached);
    void ProcessCatalog(const TObjectInfo& reference);
    void ProcessPages(const TObjectInfo& reference);
    // ancestors holds the page-tree nodes above (to find a loop); the boxes those nodes pass down.
    void ProcessPageTreeNode(const TObjectInfo& reference, std::vector<int32_t>& ancestors,
                             const TObjectValue* inheritedMediaBox, const TObjectValue* inheritedCropBox);
    void ProcessPage(TDictionary& page, const TObjectValue* inheritedMediaBox,
                     const TObjectValue* inheritedCropBox);
    void ReadPageContents(TDictionary& page);
    void ReadIllustratorData(TDictionary& page);
    // The dictionary of a direct dictionary value or of the object a reference names; null otherwise.
    TDictionary* ResolveDictionary(const TObjectValue* value);
    // The decoded data of the stream a reference names; null when it names no stream.
    TMemoryStream* StreamOfReference(const TObjectInfo& reference);

    TObjectInfo FRoot;
    TObjectInfo FEncrypt;
    std::string FHeader;
    TMemoryStream* fDocumentStream = nullptr;
    std::unordered_map<int32_t, TPSObject*> fObjectsByNumber;
    // The offsets of the hybrid sections' cross-reference streams read so far.
    std::set<int64_t> fXRefStreamsRead;
    // How many ValueRequired calls are under way, one inside another (references resolved while parsing).
    int32_t fValueDepth = 0;
};

// Reads width bytes (at most 8), most significant first, from the position; 0 for width 0. Past the end of
// the data the missing bytes count as 0.
uint64_t ReadBigEndian(const TMemoryStream& stream, int64_t& position, int32_t width);

} // namespace qm
