#pragma once
// Data files carried inside the program: TztcResourceInline holds one block of bytes.
//
// Its persisted "Data" form is a header, one byte L and L single-byte characters naming the component,
// its version and its maker (any header that contains "Zantrel" is accepted), followed by the bytes of
// the resource unchanged. Corrupt or foreign data never raises: the resource then holds the marker text
// "Corrupt resource data." (16-bit length, then its characters) instead of its content.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

class TStream;
class TMemoryStream;

class TztcResource {
public:
    TztcResource();
    TztcResource(const TztcResource&) = delete;
    TztcResource& operator=(const TztcResource&) = delete;
    virtual ~TztcResource();

    TMemoryStream& MemoryStream() { return *fMemoryStream; }
    const TMemoryStream& MemoryStream() const { return *fMemoryStream; }

    // Fired after the content was replaced.
    std::function<void(TztcResource& sender)> OnChange;
    void Changed();

private:
    std::unique_ptr<TMemoryStream> fMemoryStream;
};

class TztcResourceInline {
public:
    TztcResourceInline();
    TztcResourceInline(const TztcResourceInline&) = delete;
    TztcResourceInline& operator=(const TztcResourceInline&) = delete;
    virtual ~TztcResourceInline();

    TztcResource& Resource() { return fResource; }
    // Copies the whole stream of the given resource into this one's.
    void SetResource(const TztcResource& resource);

    // The "Data" reader: takes the next size bytes of the stream as the persisted form. Fewer bytes left
    // in the stream raise EReadError before anything is allocated.
    void ReadData(TStream& stream, int64_t size);
    // The "Data" reader over bytes in memory (for example a resource compiled into the program).
    void LoadData(std::span<const uint8_t> data);
    // The "Data" writer: the header, then the whole stream.
    void WriteData(TStream& stream) const;

private:
    TztcResource fResource;
};

// Shared by the inline resource components.
inline constexpr std::u16string_view ZtcCorruptResourceText = u"Corrupt resource data.";
// Writes the 64-byte header: length 63, then the title padded with blanks to 63 characters.
void ZtcWriteResourceHeader(TStream& stream, std::string_view title);
// The size of a valid header at the start of data (1 + L), or 0 when the header is missing or foreign.
int64_t ZtcResourceHeaderSize(std::span<const uint8_t> data);
// The whole content of a memory stream.
std::span<const uint8_t> ZtcStreamContent(const TMemoryStream& stream);
// Empties the stream and writes the corrupt-data marker into it.
void ZtcWriteCorruptMarker(TMemoryStream& stream);
// Replaces the whole content of the stream by the bytes; the position is 0 afterwards.
void ZtcReplaceContent(TMemoryStream& stream, std::span<const uint8_t> content);
// Reads the size bytes of a "Data" property from the stream, refusing a size the stream cannot hold.
std::vector<uint8_t> ZtcReadDataBytes(TStream& stream, int64_t size);

} // namespace qm
