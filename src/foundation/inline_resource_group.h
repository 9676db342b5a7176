#pragma once
// TztcResourceGroupInline: a compressed group of named blocks carried inside the program (the code-page
// tables, sample texts, font templates).
//
// Its persisted "Data" form is the header of inline_resource.h followed, unless the group is empty,
// by the group stream in the compressed form of stream_compression.h. The group stream:
//   count    unsigned 16-bit little-endian
//   entries  count times: name (unsigned 16-bit length, then single-byte Windows-1252 characters), a
//            second text of the same form (not used for look-ups), offset and size of the entry's bytes
//            (signed 32-bit little-endian, the offset from the start of the group stream)
//   blocks   the entries' bytes at their offsets

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TStream;
class TMemoryStream;

class TztcResourceGroup {
public:
    TztcResourceGroup();
    TztcResourceGroup(const TztcResourceGroup&) = delete;
    TztcResourceGroup& operator=(const TztcResourceGroup&) = delete;
    virtual ~TztcResourceGroup();

    // The group stream, expanded.
    TMemoryStream& MemoryStream() { return *fMemoryStream; }
    const TMemoryStream& MemoryStream() const { return *fMemoryStream; }

    std::function<void(TztcResourceGroup& sender)> OnChange;
    void Changed();

private:
    std::unique_ptr<TMemoryStream> fMemoryStream;
};

// One entry for building a group stream.
struct TztcResourceGroupEntry {
    std::u16string Name;
    std::u16string Text;
    std::vector<uint8_t> Bytes;
};

// Replaces the content of groupStream by a group stream of the entries, their blocks after the entry
// table in entry order. Raises EArgumentException for more than 65,535 entries, a name or text longer
// than 65,535 characters, or a group of 2 GiB or more.
void ZtcBuildResourceGroup(TMemoryStream& groupStream, const std::vector<TztcResourceGroupEntry>& entries);

class TztcResourceGroupInline {
public:
    TztcResourceGroupInline();
    TztcResourceGroupInline(const TztcResourceGroupInline&) = delete;
    TztcResourceGroupInline& operator=(const TztcResourceGroupInline&) = delete;
    virtual ~TztcResourceGroupInline();

    TztcResourceGroup& Resource() { return fResource; }
    // Copies the whole group stream of the given group into this one's.
    void SetResource(const TztcResourceGroup& resource);

    // The "Data" reader (see TztcResourceInline::ReadData). Damaged compressed data raises
    // EZDecompressionError; the group then holds the corrupt-data marker.
    void ReadData(TStream& stream, int64_t size);
    void LoadData(std::span<const uint8_t> data);
    // The "Data" writer: the header, then the compressed group stream unless it is empty.
    void WriteData(TStream& stream) const;

    // Empties ResourceStream and copies into it the bytes of the first entry whose name equals
    // ResourceName ignoring ASCII letter case; ResourceStream is left after the copied bytes. No such
    // entry raises Exception "Resource <name> not found."; an entry that does not lie inside the group
    // stream raises EReadError.
    void SaveResourceToStream(std::u16string_view ResourceName, TStream& ResourceStream);

private:
    TztcResourceGroup fResource;
};

} // namespace qm
