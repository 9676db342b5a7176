/*
 * Reads a PDF far enough to get the box, the content and any Illustrator data of its first page.
 * LoadFromStream follows the cross-reference sections from the newest to the oldest and registers
 * their entries in TheObjects, then walks from the catalog down the first kids of the page tree.
 * Objects are parsed on demand: FindObject locates one, and ValueRequired parses it from
 * fDocumentStream, which therefore has to be set while objects are still being resolved. A
 * compressed object gets its value when the object stream holding it is parsed.
 */
#include "graphicsimport/pdf_document.h"

#include "rtl/format.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace qm {

namespace {

// References resolved while an object is parsed (a /Length in another object, an object stream of a
// compressed object) nest at most this deep.
constexpr int32_t kMaxValueDepth = 64;
// Page trees are shallow (a few levels for thousands of pages); a deeper one is refused before the walk
// down its first kids runs out of stack.
constexpr size_t kMaxPageTreeDepth = 256;

// Appends the whole of source whatever its position is. The test on count keeps memcpy away from
// an empty stream's memory pointer.
void AppendStream(TMemoryStream& dest, const TMemoryStream& source) {
    const int64_t count = StreamSize(source);
    if (count > 0) {
        std::memcpy(dest.ExtendUninitialized(count), source.Memory(), static_cast<size_t>(count));
    }
}

// The text has to begin with "PDF ": NamePdfPlace looks for that prefix to see whether a message
// already names its place.
std::u16string ObjectName(int32_t number, int32_t generation) {
    return Format(u"PDF object %d %d", {number, generation});
}

// The four numbers of a box array (left, bottom, right, top); false unless the value is an array of
// exactly four numbers.
bool ReadBox(const TObjectValue* value, double box[4]) {
    // The items must be direct numbers; a reference in the array makes the box unreadable. On
    // false, box may already hold some of the numbers, so callers must test the result before they
    // use it.
    if (value == nullptr || value->ObjectType != TObjectType::otArray || value->ValueArray->Count() != 4) {
        return false;
    }
    for (int32_t i = 0; i < 4; ++i) {
        const TObjectValue* item = value->ValueArray->Get(i);
        if (item->ObjectType != TObjectType::otNumeric) {
            return false;
        }
        box[i] = NumberToDouble(item->ValueNumeric);
    }
    return true;
}

// A decoding parameter of a DecodeParms dictionary, or its default.
int32_t DecodeParameter(const TDictionary* parms, std::string_view key, int32_t defaultValue) {
    int32_t value = defaultValue;
    if (parms != nullptr) {
        parms->ValueAsInteger(key, value);
    }
    return value;
}

// An error met while reading a part of the file (a number too long, Flate data that does not inflate) is
// told with that part's name in front, once: the innermost part names it.
void NamePdfPlace(Exception& e, const std::u16string& place) {
    if (!e.Message().starts_with(u"PDF ")) {
        e.SetMessage(place + u": " + e.Message());
    }
}

// Counts one nesting level for as long as it lives. The destructor also runs when an exception
// passes through, so the document's shared counter returns to its former value.
struct TDepthGuard {
    int32_t& depth;
    explicit TDepthGuard(int32_t& aDepth) : depth(aDepth) { ++depth; }
    ~TDepthGuard() { --depth; }
};

} // namespace

// Reads width bytes, the highest first: 01 0A with width 2 gives 1 * 256 + 10 = 266. Bytes outside
// the stream read as 0, yet position still advances by width. A width of 0 gives 0 and leaves
// position alone.
uint64_t ReadBigEndian(const TMemoryStream& stream, int64_t& position, int32_t width) {
    const int64_t size = StreamSize(stream);
    uint64_t value = 0;
    for (int32_t i = 0; i < width; ++i) {
        const uint8_t byte = position >= 0 && position < size ? stream.Memory()[position] : 0;
        value = (value << 8) | byte;
        ++position;
    }
    return value;
}

// ---------------------------------------------------------------------------------------------------
// Objects

TPSObject::TPSObject(TPSDocument& document, int32_t objectID, TEntryType entryType)
    : fDocument(document), fEntryType(entryType), FObjectID(objectID) {}

// Parses the object on first need; later calls return at once because the type is no longer
// otNotProcessed. Free entries have nothing to parse, and compressed ones are filled in by
// ParseObjectStream of their container.
void TPSObject::ValueRequired() {
    if (FObjectValue.ObjectType != TObjectType::otNotProcessed || fEntryType != TEntryType::etInUse) {
        return;
    }
    try {
        ParseValueAndData();
    } catch (Exception& e) {
        NamePdfPlace(e, ObjectName(FObjectID, FGenerationID));
        throw;
    }
}

// Reads the object at FOffset in three steps: the header, the value and, for a stream, its data. A
// header that cannot be read leaves the object unprocessed.
void TPSObject::ParseValueAndData() {
    const TMemoryStream* stream = fDocument.fDocumentStream;
    if (stream == nullptr) {
        return;
    }
    int64_t position = FOffset;
    TObjectInfo header;
    if (!ReadObjectHeader(*stream, position, header)) {
        return;
    }
    // From here on the object counts as seen: a reference back to it while it is parsed finds no value.
    FObjectValue.ObjectType = TObjectType::otUnknown;
    // The cross-reference entry points at some other object, so this one stays without a value.
    if (header.ObjectID != FObjectID || header.GenerationID != FGenerationID) {
        return;
    }
    // Parsing a value can resolve references and so come back here for another object. With the
    // limit of 64, the 65th object in such a chain raises the error before the call stack gets too
    // deep.
    if (fDocument.fValueDepth >= kMaxValueDepth) {
        throw EPDFError(ObjectName(FObjectID, FGenerationID) +
                        u": references between objects nest too deeply");
    }
    // Lives to the end of the method, so ReadStreamData, which may resolve a Length held in
    // another object, is counted as well.
    TDepthGuard guard(fDocument.fValueDepth);
    SkipWhitespace(*stream, position);
    if (!ParseValue(*stream, position, FObjectValue, &fDocument)) {
        return;
    }
    if (FObjectValue.ObjectType == TObjectType::otStream) {
        ReadStreamData();
    }
}

// Cuts the raw bytes out of the file by the dictionary's Length, decodes them into
// FDecodedDataStream and, for an object stream, parses the objects inside. Without a usable Length
// the object remains a stream with no data.
void TPSObject::ReadStreamData() {
    const TMemoryStream& stream = *fDocument.fDocumentStream;
    TDictionary& dictionary = *FObjectValue.ValueDictionary;
    // Kept for cross-reference streams, whose dictionary also serves as the trailer;
    // ProcessXRefStream reads it through Root().
    dictionary.ValueAsIndirectReference("Root", fRoot);
    int32_t length = 0;
    if (!dictionary.ValueAsInteger("Length", length)) {
        return;
    }
    const int64_t size = StreamSize(stream);
    const int64_t start = FObjectValue.StreamOffset;
    // Compares with the bytes left rather than adding to start. With size 1000 and start 900, a
    // length of 150 exceeds the remaining 100 and raises the error.
    if (length < 0 || start > size || length > size - start) {
        throw EReadError(Format(u"%s: the stream's Length (%d) reaches past the end of the data",
                                {ObjectName(FObjectID, FGenerationID), length}));
    }
    TMemoryStream raw;
    if (length > 0) {
        std::memcpy(raw.ExtendUninitialized(length), stream.Memory() + start, static_cast<size_t>(length));
    }

    bool supported = false;
    try {
        supported = DecodeStreamData(raw);
    } catch (EZDecompressionError& e) {
        e.SetMessage(u"Filter: " + e.Message());
        throw;
    }
    if (!supported) {
        // Callers that look for otStream now treat the object as if it had no data; output that a
        // filter wrote before giving up is cleared below.
        FObjectValue.ObjectType = TObjectType::otNotSupported;
        FDecodedDataStream.Clear();
        return;
    }
    std::string type;
    int32_t n = 0;
    int32_t first = 0;
    // N and First are needed to find the objects inside. Without either of them the data is kept
    // but no object is taken from it.
    if (dictionary.ValueAsName("Type", type) && type == "ObjStm" && dictionary.ValueAsInteger("N", n) &&
        dictionary.ValueAsInteger("First", first)) {
        ParseObjectStream();
    }
}

// Handles the three forms of Filter: one name, an array of names, or none, in which case the bytes
// are copied as they are. Returns false as soon as a filter is not supported.
bool TPSObject::DecodeStreamData(const TMemoryStream& raw) {
    TDictionary& dictionary = *FObjectValue.ValueDictionary;
    bool supported = true;
    std::string filter;
    TArrayObject* filters = nullptr;
    if (dictionary.ValueAsName("Filter", filter)) {
        TDictionary* parms = nullptr;
        dictionary.ValueAsDictionary("DecodeParms", parms);
        // The values 1, 1, 1 and 8 apply where the parameter dictionary or the key is absent.
        supported = DecodeFilter(raw, FDecodedDataStream, filter, DecodeParameter(parms, "Predictor", 1),
                                 DecodeParameter(parms, "Columns", 1), DecodeParameter(parms, "Colors", 1),
                                 DecodeParameter(parms, "BitsPerComponent", 8));
    } else if (dictionary.ValueAsArray("Filter", filters)) {
        // Each filter decodes the output of the one before it, with its own parameters: the element of a
        // DecodeParms array at the same index, or a DecodeParms dictionary for a single filter.
        TArrayObject* parmsArray = nullptr;
        TDictionary* singleParms = nullptr;
        dictionary.ValueAsArray("DecodeParms", parmsArray);
        dictionary.ValueAsDictionary("DecodeParms", singleParms);
        auto current = std::make_unique<TMemoryStream>();
        // A copy of the raw data is the first filter's input; after that, current holds the output
        // of the latest filter.
        AppendStream(*current, raw);
        for (int32_t i = 0; i < filters->Count() && supported; ++i) {
            const TObjectValue* item = filters->Get(i);
            // An element that is not a name is passed over, and the data goes unchanged to the
            // next filter.
            if (item->ObjectType != TObjectType::otName) {
                continue;
            }
            const TDictionary* parms = filters->Count() == 1 ? singleParms : nullptr;
            if (parmsArray != nullptr && i < parmsArray->Count() &&
                parmsArray->Get(i)->ObjectType == TObjectType::otDictionary) {
                parms = parmsArray->Get(i)->ValueDictionary.get();
            }
            auto next = std::make_unique<TMemoryStream>();
            supported =
                DecodeFilter(*current, *next, item->ValueName, DecodeParameter(parms, "Predictor", 1),
                             DecodeParameter(parms, "Columns", 1), DecodeParameter(parms, "Colors", 1),
                             DecodeParameter(parms, "BitsPerComponent", 8));
            current = std::move(next);
        }
        if (supported) {
            AppendStream(FDecodedDataStream, *current);
        }
    } else {
        AppendStream(FDecodedDataStream, raw);
    }
    return supported;
}

// The decoded data starts with N pairs of object number and offset, and the offsets count from
// First. With First = 12 and the pairs "11 0 12 25", object 11 is parsed at byte 12 and object 12
// at byte 37.
void TPSObject::ParseObjectStream() {
    const TDictionary& dictionary = *FObjectValue.ValueDictionary;
    int32_t n = 0;
    int32_t first = 0;
    dictionary.ValueAsInteger("N", n);
    dictionary.ValueAsInteger("First", first);
    const TMemoryStream& data = FDecodedDataStream;
    int64_t position = 0;
    for (int32_t i = 0; i < n && position < StreamSize(data); ++i) {
        int32_t number = 0;
        int32_t relative = 0;
        const int64_t before = position;
        SkipWhitespace(data, position);
        // White space after the offset may be missing if the data ends there, so a last pair that
        // reaches the end still counts.
        if (!ReadUnsigned(data, position, number) || !SkipWhitespace(data, position) ||
            !ReadUnsigned(data, position, relative) ||
            (!SkipWhitespace(data, position) && position < StreamSize(data))) {
            // If nothing was consumed, another attempt would fail at the same place, so the loop
            // ends. Otherwise reading resumes behind the bad text.
            if (position == before) {
                break;
            }
            continue;
        }
        // Count() grows only if the next call adds an object; comparing it afterwards shows
        // whether the number was new.
        const int32_t known = fDocument.Count();
        TPSObject* object = fDocument.FindOrAddObject(number, 0, 0, TEntryType::etInUse);
        // Added before the tests below, even if the value is then not taken: FindObject picks from
        // this list by stream index, so the order of the pairs must be kept. The pointers are
        // borrowed; TheObjects owns the objects.
        fStreamObjects.push_back(object);
        // Only an object that this stream holds by its cross-reference entry (or that no entry names)
        // takes the value: a newer definition elsewhere stays as it is.
        const bool heldHere =
            object->fEntryType == TEntryType::etCompressed && object->fObjectStreamID == FObjectID;
        const bool registeredHere = fDocument.Count() > known;
        if ((!heldHere && !registeredHere) ||
            object->FObjectValue.ObjectType != TObjectType::otNotProcessed) {
            continue;
        }
        // Marks the object as seen before its value is parsed, so an offset past the end leaves it
        // without a value and it is not tried again.
        object->FObjectValue.ObjectType = TObjectType::otUnknown;
        // The sum is formed in 64 bits because two large 32-bit values could overflow.
        int64_t at = static_cast<int64_t>(first) + relative;
        if (at >= StreamSize(data)) {
            continue;
        }
        SkipWhitespace(data, at);
        ParseValue(data, at, object->FObjectValue, &fDocument);
    }
}

// ---------------------------------------------------------------------------------------------------
// Document

TPSDocument::TPSDocument() {
    Clear();
}

TPSDocument::~TPSDocument() = default;

void TPSDocument::Clear() {
    // The map holds bare pointers to objects owned by TheObjects, so it is emptied before they are
    // destroyed.
    fObjectsByNumber.clear();
    TheObjects.Clear();
    ContentsStream.Clear();
    TheBoundingBoxValid = false;
    TheBoundingBoxLeft = TheBoundingBoxRight = TheBoundingBoxTop = TheBoundingBoxBottom = 0;
    FRoot = TObjectInfo{};
    FEncrypt = TObjectInfo{};
}

void TPSDocument::LoadFromFile(const std::u16string& Filename) {
    TMemoryStream stream;
    stream.LoadFromFile(Filename);
    // fDocumentStream is left pointing at the local stream. detach is declared after that stream
    // and so destroyed before it, which resets the pointer in time, also when loading throws.
    // Objects not parsed by then stay without a value, because ParseValueAndData returns when
    // there is no stream.
    struct TDetach {
        TMemoryStream*& stream;
        ~TDetach() { stream = nullptr; }
    } detach{fDocumentStream};
    LoadFromStream(stream);
}

void TPSDocument::ProcessAllObjects() {
    // Count() is read anew on each turn and the objects are reached by index, because parsing an
    // object stream may add objects to the list.
    for (int32_t i = 0; i < Count(); ++i) {
        Get(i)->ValueRequired();
    }
}

void TPSDocument::ProcessTester(int32_t ObjectID, int32_t GenerationID) {
    if (TPSObject* object = FindObject(TObjectInfo{ObjectID, GenerationID})) {
        object->ValueRequired();
    }
}

// The first entry for a number wins. Sections are read from the newest to the oldest, so an older
// definition cannot replace a newer one. What a and b mean depends on entryType: offset and
// generation for an object in use, container number and index for a compressed one. For a free
// entry neither is stored.
TPSObject* TPSDocument::FindOrAddObject(int32_t number, int64_t a, int32_t b, TEntryType entryType) {
    const auto found = fObjectsByNumber.find(number);
    if (found != fObjectsByNumber.end()) {
        return found->second;
    }
    auto object = std::make_unique<TPSObject>(*this, number, entryType);
    if (entryType == TEntryType::etInUse) {
        object->FOffset = a;
        object->FGenerationID = b;
    } else if (entryType == TEntryType::etCompressed) {
        object->fObjectStreamID = static_cast<int32_t>(a);
        object->FGenerationID = 0;
        object->fStreamIndex = b;
    }
    TPSObject* added = object.get();
    // Free entries are registered too: a deleted number is then taken, and an older section cannot
    // bring its object back.
    TheObjects.Add(std::move(object));
    fObjectsByNumber.emplace(number, added);
    return added;
}

// Finds an object by number and generation, which both have to match. For a compressed object it
// first has the container parsed and then takes the object at the recorded index, so the call may
// read from the file and raise errors.
TPSObject* TPSDocument::FindObject(const TObjectInfo& info) {
    const auto found = fObjectsByNumber.find(info.ObjectID);
    if (found == fObjectsByNumber.end() || found->second->GenerationID() != info.GenerationID) {
        return nullptr;
    }
    TPSObject* object = found->second;
    if (object->EntryType() != TEntryType::etCompressed) {
        return object;
    }
    const auto container = fObjectsByNumber.find(object->ObjectStreamID());
    // An object stream is itself never compressed.
    if (container == fObjectsByNumber.end() || container->second->EntryType() != TEntryType::etInUse ||
        container->second->GenerationID() != 0) {
        return nullptr;
    }
    TPSObject* stream = container->second;
    // The first call fills StreamObjects through ParseObjectStream; the list must not be read
    // before that.
    stream->ValueRequired();
    const std::vector<TPSObject*>& held = stream->StreamObjects();
    // The index comes from the file and may lie outside the list, for instance when the container
    // could not be decoded and the list is empty.
    if (object->StreamIndex() < 0 || object->StreamIndex() >= static_cast<int32_t>(held.size())) {
        return nullptr;
    }
    return held[static_cast<size_t>(object->StreamIndex())];
}

// Works from the back of the file: the last "%%EOF", the "startxref" before it and the offset
// written there. TheStream is not copied, so it has to stay alive for as long as objects may still
// be parsed. A missing piece ends the load quietly with an empty document.
void TPSDocument::LoadFromStream(TMemoryStream& TheStream) {
    Clear();
    fDocumentStream = &TheStream;
    const int64_t header = FindInStream(TheStream, 0, "%PDF", true);
    if (header < 0) {
        return;
    }
    int64_t position = header;
    ReadPrintableWord(TheStream, position, FHeader);
    const int64_t eof = FindInStream(TheStream, StreamSize(TheStream) - 1, "%%EOF", false);
    if (eof < 0) {
        return;
    }
    const int64_t startxref = FindInStream(TheStream, eof, "startxref", false);
    if (startxref < 0) {
        return;
    }
    // 9 is the length of "startxref".
    position = startxref + 9;
    int32_t offset = 0;
    try {
        if (!SkipWhitespace(TheStream, position) || !ReadUnsigned(TheStream, position, offset)) {
            return;
        }
    } catch (Exception& e) {
        NamePdfPlace(e, u"PDF startxref");
        throw;
    }
    try {
        if (!ReadCrossReferenceSections(offset)) {
            return;
        }
    } catch (Exception& e) {
        NamePdfPlace(e, Format(u"PDF cross-reference data at offset %d", {offset}));
        throw;
    }
    // An Encrypt object number of 0 or more means the file is encrypted; its objects stay
    // registered, but no page is read.
    if (FEncrypt.ObjectID < 0 && FRoot.ObjectID >= 0) {
        ProcessCatalog(FRoot);
    }
}

// Follows the chain of sections through their Prev offsets. It returns false just when a table is
// malformed, and LoadFromStream then leaves out the pages; in other cases what was read so far is
// used.
bool TPSDocument::ReadCrossReferenceSections(int64_t offset) {
    const TMemoryStream& stream = *fDocumentStream;
    std::set<int64_t> sectionsRead;
    fXRefStreamsRead.clear();
    // An offset can be inserted once, so a Prev that leads back to a section already read ends the
    // loop.
    while (sectionsRead.insert(offset).second) {
        int64_t position = offset;
        TObjectInfo header;
        // An object header at the offset means a cross-reference stream; otherwise a plain table
        // or a bare trailer is expected.
        if (ReadObjectHeader(stream, position, header)) {
            std::unique_ptr<TPSObject> detached;
            TPSObject& object = XRefStreamAt(offset, header, detached);
            if (!ProcessXRefStream(object)) {
                return true;
            }
            int32_t previous = 0;
            if (!object.ObjectValue().ValueDictionary->ValueAsInteger("Prev", previous)) {
                return true;
            }
            offset = previous;
            continue;
        }
        if (MatchesAt(stream, position, "xref") && !ReadCrossReferenceTable(position)) {
            return false;
        }
        // The trailer dictionary, or the section itself when no table stood there.
        int64_t prevAt = position;
        int32_t previous = 0;
        if (!FindKey(stream, prevAt, "/Prev")) {
            return true;
        }
        // Steps over the five characters of "/Prev" to reach its number.
        prevAt += 5;
        if (!SkipWhitespace(stream, prevAt) || !ReadUnsigned(stream, prevAt, previous)) {
            return true;
        }
        offset = previous;
    }
    return true;
}

// Reads a plain table and the keys of its trailer. On success position stands at the trailer's
// dictionary, where the caller goes on to look for Prev.
bool TPSDocument::ReadCrossReferenceTable(int64_t& position) {
    const TMemoryStream& stream = *fDocumentStream;
    // Steps over "xref"; the caller has already matched it.
    position += 4;
    if (!SkipWhitespace(stream, position)) {
        return false;
    }
    // The subsections' entries, registered after a hybrid file's cross-reference stream (below).
    struct TTableEntry {
        int32_t Number;
        int32_t Offset;
        int32_t Generation;
        TEntryType Type;
    };
    std::vector<TTableEntry> entries;
    int32_t first = 0;
    // A subsection starts with its first number and a count. The loop ends at the first thing that
    // is not a number, which has to be the word "trailer".
    while (ReadUnsigned(stream, position, first)) {
        int32_t count = 0;
        if (!SkipWhitespace(stream, position) || !ReadUnsigned(stream, position, count) ||
            !SkipWhitespace(stream, position)) {
            return false;
        }
        for (int64_t k = 0; k < count; ++k) {
            int32_t entryOffset = 0;
            int32_t generation = 0;
            std::string word;
            const bool read = ReadUnsigned(stream, position, entryOffset) &&
                              SkipWhitespace(stream, position) &&
                              ReadUnsigned(stream, position, generation) &&
                              SkipWhitespace(stream, position) && ReadWord(stream, position, word);
            // In a subsection "5 2" the first entry "0000000017 00000 n" puts object 5 at offset
            // 17 with generation 0. An entry that does not fit this form is left out, but its
            // place is still counted in k.
            if (read && (word == "n" || word == "f") && first + k <= INT32_MAX) {
                entries.push_back({static_cast<int32_t>(first + k), entryOffset, generation,
                                   word == "n" ? TEntryType::etInUse : TEntryType::etFree});
            }
            if (!SkipWhitespace(stream, position)) {
                return false;
            }
        }
    }
    if (!MatchesAt(stream, position, "trailer")) {
        return false;
    }
    position += 7;
    if (!SkipWhitespace(stream, position)) {
        return false;
    }
    // A hybrid file lists its compressed objects in a cross-reference stream and marks them free in the
    // table, for readers that know no streams: the stream's entries are registered first.
    int64_t keyAt = position;
    int32_t xrefStm = 0;
    // Each search below starts from the trailer's beginning, as its keys can stand in any order.
    if (FindKey(stream, keyAt, "/XRefStm")) {
        keyAt += 8;
        TObjectInfo header;
        int64_t streamAt = 0;
        // The insert comes last, so an offset is recorded only when an object header stands there.
        // It also keeps a stream that points back to itself from being processed again.
        if (SkipWhitespace(stream, keyAt) && ReadUnsigned(stream, keyAt, xrefStm) &&
            ReadObjectHeader(stream, streamAt = xrefStm, header) && fXRefStreamsRead.insert(xrefStm).second) {
            std::unique_ptr<TPSObject> detached;
            const TObjectInfo root = FRoot;
            ProcessXRefStream(XRefStreamAt(xrefStm, header, detached));
            // The table's own trailer names the catalog of this section.
            FRoot = root;
        }
    }
    // These entries come after the stream's own, so the free mark of a compressed object finds its
    // number taken and has no effect.
    for (const TTableEntry& entry : entries) {
        FindOrAddObject(entry.Number, entry.Offset, entry.Generation, entry.Type);
    }
    keyAt = position;
    TObjectInfo reference;
    if (FindKey(stream, keyAt, "/Root") && ReadReference(stream, keyAt += 5, reference)) {
        FRoot = reference;
    }
    keyAt = position;
    if (FindKey(stream, keyAt, "/Encrypt")) {
        // Encrypted data cannot be read: a direct dictionary refuses the document as a reference does.
        if (!ReadReference(stream, keyAt += 8, reference)) {
            // Object number 0 is enough for LoadFromStream, which treats a number of 0 or more as
            // encrypted.
            reference = TObjectInfo{0, 0};
        }
        FEncrypt = reference;
    }
    return true;
}

// Registers the objects listed in the rows of a cross-reference stream, which are binary and of
// fixed width. With W = [1 2 1], the row 01 00 11 00 is an object in use at offset 17, and 02 00
// 05 03 is the object at index 3 of object stream 5. It returns false if the rows cannot be read,
// and the caller then follows no further Prev.
bool TPSDocument::ProcessXRefStream(TPSObject& object) {
    object.ValueRequired();
    TObjectValue& value = object.ObjectValue();
    if (value.ObjectType != TObjectType::otStream) {
        return false;
    }
    TDictionary& dictionary = *value.ValueDictionary;
    if (object.Root().ObjectID >= 0) {
        FRoot = object.Root();
    }
    if (const TObjectValue* encrypt = dictionary.LastValue("Encrypt")) {
        // Encrypted data cannot be read; any value of the key refuses the document.
        FEncrypt = encrypt->ObjectType == TObjectType::otIndirectReference ? encrypt->IndirectObject
                                                                           : TObjectInfo{0, 0};
    }
    TArrayObject* widths = nullptr;
    if (!dictionary.ValueAsArray("W", widths) || widths->Count() != 3) {
        return false;
    }
    int32_t w[3];
    for (int32_t i = 0; i < 3; ++i) {
        const TObjectValue* item = widths->Get(i);
        // ReadBigEndian collects its bytes in 64 bits, so a field may have at most 8 of them.
        if (item->ObjectType != TObjectType::otNumeric || !item->ValueNumeric.IsInteger ||
            item->ValueNumeric.ValueAsInteger < 0 || item->ValueNumeric.ValueAsInteger > 8) {
            return false;
        }
        w[i] = item->ValueNumeric.ValueAsInteger;
    }
    const int64_t entrySize = int64_t{w[0]} + w[1] + w[2];
    // Rows of no width would never move position, and the row loop below could then run on almost
    // without end.
    if (entrySize == 0) {
        return false;
    }
    // The subsections: pairs of first number and count from /Index, else one from 0 to the data's end.
    std::vector<std::pair<int64_t, int64_t>> subsections;
    TArrayObject* index = nullptr;
    if (dictionary.ValueAsArray("Index", index)) {
        for (int32_t i = 0; i + 1 < index->Count(); i += 2) {
            const TObjectValue* start = index->Get(i);
            const TObjectValue* count = index->Get(i + 1);
            if (start->ObjectType != TObjectType::otNumeric || count->ObjectType != TObjectType::otNumeric ||
                !start->ValueNumeric.IsInteger || !count->ValueNumeric.IsInteger ||
                start->ValueNumeric.ValueAsInteger < 0 || count->ValueNumeric.ValueAsInteger < 0) {
                // The pairs before the bad one are still used.
                break;
            }
            subsections.emplace_back(start->ValueNumeric.ValueAsInteger, count->ValueNumeric.ValueAsInteger);
        }
    } else {
        // The huge count stands for no limit; the row loop stops at the end of the data.
        subsections.emplace_back(0, INT64_MAX);
    }
    const TMemoryStream& data = object.DecodedDataStream();
    const int64_t size = StreamSize(data);
    int64_t position = 0;
    for (const auto& [start, count] : subsections) {
        // A row is read only when it fits as a whole. If the data is shorter than one row, size -
        // entrySize is negative and the loop does not start.
        for (int64_t k = 0; k < count && position <= size - entrySize; ++k) {
            // A type field of width 0 means that the rows describe objects in use.
            const uint64_t type = w[0] > 0 ? ReadBigEndian(data, position, w[0]) : 1;
            const uint64_t f2 = ReadBigEndian(data, position, w[1]);
            const uint64_t f3 = ReadBigEndian(data, position, w[2]);
            const int64_t number = start + k;
            // The three fields are already read, so skipping a row with values out of range still
            // leaves position at the next row. The limits keep the casts below exact.
            if (number > INT32_MAX || f3 > INT32_MAX || f2 > INT64_MAX / 2) {
                continue;
            }
            const int32_t n = static_cast<int32_t>(number);
            switch (type) {
            case 0:
                FindOrAddObject(n, static_cast<int64_t>(f2), static_cast<int32_t>(f3), TEntryType::etFree);
                break;
            case 1:
                FindOrAddObject(n, static_cast<int64_t>(f2), static_cast<int32_t>(f3), TEntryType::etInUse);
                break;
            case 2:
                // FindOrAddObject stores the container's number in 32 bits, so a larger one is
                // ignored.
                if (f2 <= INT32_MAX) {
                    FindOrAddObject(n, static_cast<int64_t>(f2), static_cast<int32_t>(f3),
                                    TEntryType::etCompressed);
                }
                break;
            default:
                break;
            }
        }
    }
    // A hybrid section's table points at this stream with /XRefStm; a stream section may do the same.
    int32_t xrefStm = 0;
    if (dictionary.ValueAsInteger("XRefStm", xrefStm)) {
        int64_t at = xrefStm;
        TObjectInfo header;
        // The set of offsets already read bounds this recursion: two streams that name each other
        // are processed once each.
        if (ReadObjectHeader(*fDocumentStream, at, header) && fXRefStreamsRead.insert(xrefStm).second) {
            std::unique_ptr<TPSObject> detached;
            const TObjectInfo root = FRoot;
            ProcessXRefStream(XRefStreamAt(xrefStm, header, detached));
            FRoot = root;
        }
    }
    return true;
}

// Gives the object for a cross-reference stream at a known offset. The reference may point into
// detached, so the caller has to keep that pointer alive while it uses the result.
TPSObject& TPSDocument::XRefStreamAt(int64_t offset, const TObjectInfo& header,
                                     std::unique_ptr<TPSObject>& detached) {
    TPSObject* object = FindOrAddObject(header.ObjectID, offset, header.GenerationID, TEntryType::etInUse);
    // The registered entry has to match in offset and generation as well. If a newer section put
    // object 12 at offset 900 and this stream is an older object 12 at 300, the test fails and a
    // separate object is made.
    if (object->EntryType() == TEntryType::etInUse && object->Offset() == offset &&
        object->GenerationID() == header.GenerationID) {
        return *object;
    }
    // A newer section gave the number to another object: this section's stream is read on its own.
    detached = std::make_unique<TPSObject>(*this, header.ObjectID, TEntryType::etInUse);
    detached->FOffset = offset;
    detached->FGenerationID = header.GenerationID;
    return *detached;
}

// Accepts a dictionary or a reference to one and gives null for anything else, streams included.
// The pointer is borrowed from the value or the object that holds the dictionary.
TDictionary* TPSDocument::ResolveDictionary(const TObjectValue* value) {
    if (value == nullptr) {
        return nullptr;
    }
    if (value->ObjectType == TObjectType::otDictionary) {
        return value->ValueDictionary.get();
    }
    if (value->ObjectType != TObjectType::otIndirectReference) {
        return nullptr;
    }
    TPSObject* object = FindObject(value->IndirectObject);
    if (object == nullptr) {
        return nullptr;
    }
    object->ValueRequired();
    const TObjectValue& resolved = object->ObjectValue();
    return resolved.ObjectType == TObjectType::otDictionary ? resolved.ValueDictionary.get() : nullptr;
}

// Null means that the object is absent, is no stream or has an unsupported filter. An empty stream
// still gives a pointer, and ReadPageContents relies on that difference.
TMemoryStream* TPSDocument::StreamOfReference(const TObjectInfo& reference) {
    TPSObject* object = FindObject(reference);
    if (object == nullptr) {
        return nullptr;
    }
    object->ValueRequired();
    return object->ObjectValue().ObjectType == TObjectType::otStream ? &object->DecodedDataStream() : nullptr;
}

void TPSDocument::ProcessCatalog(const TObjectInfo& reference) {
    TObjectValue value;
    value.ObjectType = TObjectType::otIndirectReference;
    value.IndirectObject = reference;
    // Wrapping the reference in a value lets ResolveDictionary do the lookup and the parsing.
    TDictionary* catalog = ResolveDictionary(&value);
    std::string type;
    TObjectInfo pages;
    if (catalog == nullptr || !catalog->ValueAsName("Type", type) || type != "Catalog" ||
        !catalog->ValueAsIndirectReference("Pages", pages)) {
        return;
    }
    ProcessPages(pages);
}

void TPSDocument::ProcessPages(const TObjectInfo& reference) {
    TObjectValue value;
    value.ObjectType = TObjectType::otIndirectReference;
    value.IndirectObject = reference;
    TDictionary* root = ResolveDictionary(&value);
    std::string type;
    // The root has to be a Pages node; a catalog that points straight at a page gives no box and
    // no content.
    if (root == nullptr || !root->ValueAsName("Type", type) || type != "Pages") {
        return;
    }
    std::vector<int32_t> ancestors;
    ProcessPageTreeNode(reference, ancestors, nullptr, nullptr);
}

// Goes down the first kid of each node until it meets a page. ancestors holds the object numbers
// on the way down, which gives the depth and reveals a loop. The box pointers lead into
// dictionaries that the document's objects own.
void TPSDocument::ProcessPageTreeNode(const TObjectInfo& reference, std::vector<int32_t>& ancestors,
                                      const TObjectValue* inheritedMediaBox,
                                      const TObjectValue* inheritedCropBox) {
    if (ancestors.size() >= kMaxPageTreeDepth) {
        throw EPDFError(Format(u"%s: the page tree is nested more than %d levels deep",
                               {ObjectName(reference.ObjectID, reference.GenerationID),
                                static_cast<int64_t>(kMaxPageTreeDepth)}));
    }
    if (std::find(ancestors.begin(), ancestors.end(), reference.ObjectID) != ancestors.end()) {
        throw EPDFError(ObjectName(reference.ObjectID, reference.GenerationID) +
                        u": the page tree's Kids lead back to an ancestor");
    }
    TObjectValue value;
    value.ObjectType = TObjectType::otIndirectReference;
    value.IndirectObject = reference;
    TDictionary* node = ResolveDictionary(&value);
    std::string type;
    if (node == nullptr || !node->ValueAsName("Type", type)) {
        return;
    }
    // A node's own box replaces the one from above, so the box nearest to the page wins.
    if (const TObjectValue* box = node->LastValue("MediaBox")) {
        inheritedMediaBox = box;
    }
    if (const TObjectValue* box = node->LastValue("CropBox")) {
        inheritedCropBox = box;
    }
    if (type == "Page") {
        ProcessPage(*node, inheritedMediaBox, inheritedCropBox);
        return;
    }
    int32_t count = 0;
    TArrayObject* kids = nullptr;
    if (type != "Pages" || !node->ValueAsInteger("Count", count) || count <= 0 ||
        !node->ValueAsArray("Kids", kids) || kids->Count() == 0 ||
        kids->Get(0)->ObjectType != TObjectType::otIndirectReference) {
        return;
    }
    ancestors.push_back(reference.ObjectID);
    // No other kid is tried: if the first one leads to no page, the document keeps no box and no
    // content.
    ProcessPageTreeNode(kids->Get(0)->IndirectObject, ancestors, inheritedMediaBox, inheritedCropBox);
    ancestors.pop_back();
}

void TPSDocument::ProcessPage(TDictionary& page, const TObjectValue* inheritedMediaBox,
                              const TObjectValue* inheritedCropBox) {
    double box[4];
    // A crop box takes precedence wherever in the tree it was found. If it cannot be read, the
    // media box is not tried in its place and the box stays invalid.
    const TObjectValue* chosen = inheritedCropBox != nullptr ? inheritedCropBox : inheritedMediaBox;
    if (ReadBox(chosen, box)) {
        TheBoundingBoxLeft = box[0];
        TheBoundingBoxBottom = box[1];
        TheBoundingBoxRight = box[2];
        TheBoundingBoxTop = box[3];
        TheBoundingBoxValid = true;
    }
    ReadPageContents(page);
    ReadIllustratorData(page);
}

// Joins the page's content into ContentsStream. Contents may be a reference to one stream, a
// reference to an array, or an array in the page itself; the two array forms share the loop below.
void TPSDocument::ReadPageContents(TDictionary& page) {
    ContentsStream.Clear();
    const TObjectValue* contents = page.LastValue("Contents");
    const TArrayObject* parts = nullptr;
    if (contents != nullptr && contents->ObjectType == TObjectType::otIndirectReference) {
        TPSObject* object = FindObject(contents->IndirectObject);
        if (object != nullptr) {
            object->ValueRequired();
            if (object->ObjectValue().ObjectType == TObjectType::otStream) {
                AppendStream(ContentsStream, object->DecodedDataStream());
            } else if (object->ObjectValue().ObjectType == TObjectType::otArray) {
                parts = object->ObjectValue().ValueArray.get();
            }
        }
    } else if (contents != nullptr && contents->ObjectType == TObjectType::otArray) {
        parts = contents->ValueArray.get();
    }
    if (parts != nullptr) {
        for (int32_t i = 0; i < parts->Count(); ++i) {
            const TObjectValue* part = parts->Get(i);
            TMemoryStream* data = part->ObjectType == TObjectType::otIndirectReference
                                      ? StreamOfReference(part->IndirectObject)
                                      : nullptr;
            // A part that cannot be read empties the whole content: without it, the operators that
            // follow could run with the wrong matrix or path.
            if (data == nullptr) {
                ContentsStream.Clear();
                break;
            }
            if (StreamSize(*data) > 0) {
                // The parts of a page's content split only between tokens: a line break keeps the last
                // token of one part apart from the first of the next.
                if (ContentsStream.Size() > 0) {
                    *ContentsStream.ExtendUninitialized(1) = '\n';
                }
                AppendStream(ContentsStream, *data);
            }
        }
    }
    ContentsStream.SetPosition(0);
}

// Joins the metadata and the numbered private blocks in order, with nothing between them. With
// NumBlock = 2 the keys are AIMetaData, AIPrivateData1 and AIPrivateData2.
void TPSDocument::ReadIllustratorData(TDictionary& page) {
    TDictionary* pieceInfo = nullptr;
    if (!page.ValueAsDictionary("PieceInfo", pieceInfo)) {
        return;
    }
    TDictionary* illustrator = ResolveDictionary(pieceInfo->LastValue("Illustrator"));
    TDictionary* privateData =
        illustrator != nullptr ? ResolveDictionary(illustrator->LastValue("Private")) : nullptr;
    int32_t numBlock = 0;
    if (privateData == nullptr || !privateData->ValueAsInteger("NumBlock", numBlock) || numBlock < 0) {
        return;
    }
    IllustratorStream.Clear();
    // The 64-bit counter can pass the largest 32-bit NumBlock, so the comparison does become
    // false.
    for (int64_t i = 0; i <= numBlock; ++i) {
        const std::string key = i == 0 ? std::string("AIMetaData") : "AIPrivateData" + std::to_string(i);
        TObjectInfo reference;
        TMemoryStream* data =
            privateData->ValueAsIndirectReference(key, reference) ? StreamOfReference(reference) : nullptr;
        if (data == nullptr) {
            // A gap would make the joined data useless, so one missing block discards the rest.
            IllustratorStream.Clear();
            return;
        }
        AppendStream(IllustratorStream, *data);
    }
    IllustratorStream.SetPosition(0);
}

} // namespace qm
