#include "foundation/inline_resource_group.h"

#include "foundation/inline_resource.h"
#include "foundation/stream_compression.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>
#include <limits>

namespace qm {

namespace {

constexpr std::string_view kResourceGroupTitle = "TztcResourceGroupInline Version 1.0 (c) Zantrel";

// Reads the group stream with every field checked against the bytes that remain.
class TResourceGroupCursor {
public:
    explicit TResourceGroupCursor(std::span<const uint8_t> data) : fData(data) {}

    size_t Position() const { return fPos; }

    bool ReadUInt16(uint16_t& value) {
        if (2 > fData.size() - fPos) {
            return false;
        }
        value = static_cast<uint16_t>(fData[fPos] | fData[fPos + 1] << 8);
        fPos += 2;
        return true;
    }
    bool ReadInt32(int32_t& value) {
        if (4 > fData.size() - fPos) {
            return false;
        }
        value = static_cast<int32_t>(uint32_t(fData[fPos]) | uint32_t(fData[fPos + 1]) << 8 |
                                     uint32_t(fData[fPos + 2]) << 16 | uint32_t(fData[fPos + 3]) << 24);
        fPos += 4;
        return true;
    }
    bool ReadText(std::string_view& text) {
        uint16_t length = 0;
        if (!ReadUInt16(length) || length > fData.size() - fPos) {
            return false;
        }
        text = std::string_view(reinterpret_cast<const char*>(fData.data() + fPos), length);
        fPos += length;
        return true;
    }

private:
    std::span<const uint8_t> fData;
    size_t fPos = 0;
};

[[noreturn]] void RaiseDamagedResourceGroup(int32_t entry) {
    throw EReadError(Format(u"Resource group data is damaged (entry %d lies outside the group)", {entry}));
}

void PutGroupUInt16(std::vector<uint8_t>& out, size_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutGroupInt32(std::vector<uint8_t>& out, int64_t value) {
    auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void PutGroupText(std::vector<uint8_t>& out, const std::string& text) {
    PutGroupUInt16(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

TztcResourceGroup::TztcResourceGroup() : fMemoryStream(std::make_unique<TMemoryStream>()) {}

TztcResourceGroup::~TztcResourceGroup() = default;

void TztcResourceGroup::Changed() {
    if (OnChange) {
        OnChange(*this);
    }
}

void ZtcBuildResourceGroup(TMemoryStream& groupStream, const std::vector<TztcResourceGroupEntry>& entries) {
    constexpr size_t maxShort = std::numeric_limits<uint16_t>::max();
    if (entries.size() > maxShort) {
        throw EArgumentException(u"A resource group holds at most 65535 entries");
    }
    std::vector<std::string> names;
    std::vector<std::string> texts;
    int64_t tableSize = 2;
    for (const TztcResourceGroupEntry& entry : entries) {
        names.push_back(UnicodeToAnsi(entry.Name));
        texts.push_back(UnicodeToAnsi(entry.Text));
        if (names.back().size() > maxShort || texts.back().size() > maxShort) {
            throw EArgumentException(u"A resource name or text holds at most 65535 characters");
        }
        tableSize += 4 + static_cast<int64_t>(names.back().size() + texts.back().size()) + 8;
    }
    int64_t total = tableSize;
    for (const TztcResourceGroupEntry& entry : entries) {
        total += static_cast<int64_t>(entry.Bytes.size());
    }
    if (total > std::numeric_limits<int32_t>::max()) {
        throw EArgumentException(u"A resource group holds less than 2 GiB");
    }
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(total));
    PutGroupUInt16(out, entries.size());
    int64_t offset = tableSize;
    for (size_t i = 0; i < entries.size(); ++i) {
        PutGroupText(out, names[i]);
        PutGroupText(out, texts[i]);
        PutGroupInt32(out, offset);
        PutGroupInt32(out, static_cast<int64_t>(entries[i].Bytes.size()));
        offset += static_cast<int64_t>(entries[i].Bytes.size());
    }
    for (const TztcResourceGroupEntry& entry : entries) {
        out.insert(out.end(), entry.Bytes.begin(), entry.Bytes.end());
    }
    groupStream.SetSize(0);
    groupStream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    groupStream.SetPosition(0);
}

TztcResourceGroupInline::TztcResourceGroupInline() = default;

TztcResourceGroupInline::~TztcResourceGroupInline() = default;

void TztcResourceGroupInline::SetResource(const TztcResourceGroup& resource) {
    if (&resource == &fResource) {
        return;
    }
    ZtcReplaceContent(fResource.MemoryStream(), ZtcStreamContent(resource.MemoryStream()));
    fResource.Changed();
}

void TztcResourceGroupInline::ReadData(TStream& stream, int64_t size) {
    LoadData(ZtcReadDataBytes(stream, size));
}

void TztcResourceGroupInline::LoadData(std::span<const uint8_t> data) {
    TMemoryStream& own = fResource.MemoryStream();
    int64_t header = ZtcResourceHeaderSize(data);
    if (header == 0) {
        ZtcWriteCorruptMarker(own);
    } else {
        own.SetSize(0);
        std::span<const uint8_t> content = data.subspan(static_cast<size_t>(header));
        if (!content.empty()) {
            own.WriteBuffer(content.data(), static_cast<int64_t>(content.size()));
            try {
                DecompressMemoryStream(own);
            } catch (...) {
                // Never leave compressed bytes where the group stream is expected.
                ZtcWriteCorruptMarker(own);
                own.SetPosition(0);
                fResource.Changed();
                throw;
            }
        }
    }
    own.SetPosition(0);
    fResource.Changed();
}

void TztcResourceGroupInline::WriteData(TStream& stream) const {
    ZtcWriteResourceHeader(stream, kResourceGroupTitle);
    std::span<const uint8_t> content = ZtcStreamContent(fResource.MemoryStream());
    if (content.empty()) {
        return;
    }
    TMemoryStream packed;
    packed.WriteBuffer(content.data(), static_cast<int64_t>(content.size()));
    CompressMemoryStream(packed);
    stream.WriteBuffer(packed.Memory(), packed.Size());
}

void TztcResourceGroupInline::SaveResourceToStream(std::u16string_view ResourceName,
                                                   TStream& ResourceStream) {
    ResourceStream.SetSize(0);
    TMemoryStream& own = fResource.MemoryStream();
    std::span<const uint8_t> group = ZtcStreamContent(own);

    // The marker of corrupt data is no group: it holds no entries.
    TMemoryStream marker;
    ZtcWriteCorruptMarker(marker);
    bool isMarker = std::equal(group.begin(), group.end(), marker.Memory(), marker.Memory() + marker.Size());

    if (!group.empty() && !isMarker) {
        TResourceGroupCursor cursor(group);
        uint16_t count = 0;
        if (!cursor.ReadUInt16(count)) {
            RaiseDamagedResourceGroup(0);
        }
        for (int32_t i = 0; i < count; ++i) {
            std::string_view name;
            std::string_view text;
            int32_t offset = 0;
            int32_t size = 0;
            if (!cursor.ReadText(name) || !cursor.ReadText(text) || !cursor.ReadInt32(offset) ||
                !cursor.ReadInt32(size) || offset < 0 || size < 0 ||
                static_cast<size_t>(offset) > group.size() ||
                static_cast<size_t>(size) > group.size() - static_cast<size_t>(offset)) {
                RaiseDamagedResourceGroup(i);
            }
            if (SameText(AnsiToUnicode(name), ResourceName)) {
                own.SetPosition(offset);
                if (size > 0) {
                    ResourceStream.WriteBuffer(group.data() + offset, size);
                }
                own.SetPosition(int64_t(offset) + size);
                return;
            }
        }
    }
    throw Exception(u"Resource " + std::u16string(ResourceName) + u" not found.");
}

} // namespace qm
