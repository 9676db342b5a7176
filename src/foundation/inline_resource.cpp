#include "foundation/inline_resource.h"

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <string>
#include <vector>

namespace qm {

namespace {

constexpr size_t kResourceHeaderLength = 63;
constexpr std::string_view kResourceMaker = "Zantrel";
constexpr std::string_view kInlineResourceTitle = "TztcResourceInline Version 1.0 (c) Zantrel";

} // namespace

void ZtcWriteResourceHeader(TStream& stream, std::string_view title) {
    std::string header(1 + kResourceHeaderLength, ' ');
    header[0] = static_cast<char>(kResourceHeaderLength);
    header.replace(1, std::min(title.size(), kResourceHeaderLength), title.substr(0, kResourceHeaderLength));
    stream.WriteBuffer(header.data(), static_cast<int64_t>(header.size()));
}

int64_t ZtcResourceHeaderSize(std::span<const uint8_t> data) {
    if (data.empty()) {
        return 0;
    }
    size_t length = data[0];
    // The length byte itself comes before the L characters.
    if (length > data.size() - 1) {
        return 0;
    }
    std::string_view text(reinterpret_cast<const char*>(data.data() + 1), length);
    if (text.find(kResourceMaker) == std::string_view::npos) {
        return 0;
    }
    return static_cast<int64_t>(1 + length);
}

std::span<const uint8_t> ZtcStreamContent(const TMemoryStream& stream) {
    // Size is not const on streams; reading it changes nothing.
    auto& s = const_cast<TMemoryStream&>(stream);
    return {s.Memory(), static_cast<size_t>(s.Size())};
}

void ZtcWriteCorruptMarker(TMemoryStream& stream) {
    stream.SetSize(0);
    const size_t n = ZtcCorruptResourceText.size();
    std::vector<uint8_t> bytes(2 + n);
    bytes[0] = static_cast<uint8_t>(n);
    bytes[1] = static_cast<uint8_t>(n >> 8);
    for (size_t i = 0; i < n; ++i) {
        bytes[2 + i] = static_cast<uint8_t>(ZtcCorruptResourceText[i]);
    }
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void ZtcReplaceContent(TMemoryStream& stream, std::span<const uint8_t> content) {
    stream.SetSize(0);
    if (!content.empty()) {
        stream.WriteBuffer(content.data(), static_cast<int64_t>(content.size()));
    }
    stream.SetPosition(0);
}

std::vector<uint8_t> ZtcReadDataBytes(TStream& stream, int64_t size) {
    if (size < 0 || size > stream.Remaining()) {
        throw EReadError(Format(u"Resource data of %d bytes exceeds the stream", {size}));
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    stream.ReadBuffer(data.data(), size);
    return data;
}

TztcResource::TztcResource() : fMemoryStream(std::make_unique<TMemoryStream>()) {}

TztcResource::~TztcResource() = default;

void TztcResource::Changed() {
    if (OnChange) {
        OnChange(*this);
    }
}

TztcResourceInline::TztcResourceInline() = default;

TztcResourceInline::~TztcResourceInline() = default;

void TztcResourceInline::SetResource(const TztcResource& resource) {
    if (&resource == &fResource) {
        return;
    }
    ZtcReplaceContent(fResource.MemoryStream(), ZtcStreamContent(resource.MemoryStream()));
    fResource.Changed();
}

void TztcResourceInline::ReadData(TStream& stream, int64_t size) {
    LoadData(ZtcReadDataBytes(stream, size));
}

void TztcResourceInline::LoadData(std::span<const uint8_t> data) {
    TMemoryStream& own = fResource.MemoryStream();
    int64_t header = ZtcResourceHeaderSize(data);
    if (header == 0) {
        ZtcWriteCorruptMarker(own);
    } else {
        ZtcReplaceContent(own, data.subspan(static_cast<size_t>(header)));
    }
    own.SetPosition(0);
    fResource.Changed();
}

void TztcResourceInline::WriteData(TStream& stream) const {
    ZtcWriteResourceHeader(stream, kInlineResourceTitle);
    std::span<const uint8_t> content = ZtcStreamContent(fResource.MemoryStream());
    if (!content.empty()) {
        stream.WriteBuffer(content.data(), static_cast<int64_t>(content.size()));
    }
}

} // namespace qm
