// One fuzz input through the inline resource group: its persisted "Data" form and the look-up of an
// entry in its group stream.
//
// Input: byte 0 bit 0 picks what the rest is. Clear: the persisted form, loaded as it is (the header,
// then the compressed group stream). Set: one byte n, n bytes of an entry name, then a group stream,
// uncompressed; it is written in the persisted form and loaded from that.
//
// A load that succeeds must write a persisted form that loads to the same group stream. The look-up of
// the name (or of the first entry's name) must copy the bytes of an entry that lies inside the group,
// or raise "Resource ... not found." or EReadError for a damaged group. A finding is a broken round
// trip or an exception other than these and EZDecompressionError for damaged compressed data.
#pragma once

#include "fuzz_reader_support.h"

#include "foundation/inline_resource_group.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace resource_group {

inline bool DocumentedError(const Exception& e) {
    return FuzzIsExactly<EZDecompressionError>(e) || FuzzIsExactly<EReadError>(e) ||
           (FuzzIsExactly<Exception>(e) && e.Message().starts_with(u"Resource ") &&
            e.Message().ends_with(u" not found."));
}

// The name of the first entry of a group stream, or empty.
inline std::u16string FirstEntryName(std::span<const uint8_t> group) {
    if (group.size() < 4 || (group[0] == 0 && group[1] == 0)) {
        return {};
    }
    const size_t length = group[2] | size_t{group[3]} << 8;
    if (length > group.size() - 4) {
        return {};
    }
    return AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(group.data() + 4), length));
}

inline std::string CheckLookUp(TztcResourceGroupInline& resource, std::u16string_view name) {
    const std::vector<uint8_t> group = resource.Resource().MemoryStream().ToBytes();
    TMemoryStream found;
    resource.SaveResourceToStream(name, found);
    const std::vector<uint8_t> bytes = found.ToBytes();
    if (bytes.size() > group.size() ||
        std::search(group.begin(), group.end(), bytes.begin(), bytes.end()) == group.end()) {
        return "the entry found is not bytes of the group";
    }
    if (resource.Resource().MemoryStream().ToBytes() != group) {
        return "a look-up changed the group stream";
    }
    return {};
}

inline std::string CheckWrittenForm(TztcResourceGroupInline& resource) {
    TMemoryStream written;
    resource.WriteData(written);
    TztcResourceGroupInline reloaded;
    written.SetPosition(0);
    try {
        reloaded.ReadData(written, written.Size());
    } catch (const std::exception& e) {
        return "the written form does not load: " + FuzzUnexpected(e);
    }
    if (reloaded.Resource().MemoryStream().ToBytes() != resource.Resource().MemoryStream().ToBytes()) {
        return "the written form loads to another group stream";
    }
    return {};
}

} // namespace resource_group

inline std::string FuzzInlineResourceGroupInput(const uint8_t* data, size_t size) {
    using namespace resource_group;
    if (size == 0) {
        return {};
    }
    std::u16string name;
    TMemoryStream persisted;
    if ((data[0] & 1) == 0) {
        FuzzFillMemoryStream(persisted, data + 1, size - 1);
    } else {
        const size_t n = size > 1 ? data[1] : 0;
        const size_t groupAt = std::min(size, 2 + n);
        name = AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(data) + std::min(size, size_t{2}),
                                              groupAt - std::min(size, size_t{2})));
        TztcResourceGroup group;
        FuzzFillMemoryStream(group.MemoryStream(), data + groupAt, size - groupAt);
        TztcResourceGroupInline source;
        source.SetResource(group);
        source.WriteData(persisted);
        persisted.SetPosition(0);
    }

    TztcResourceGroupInline resource;
    try {
        resource.ReadData(persisted, persisted.Size());
    } catch (const Exception& e) {
        // The form written here from an uncompressed group must load.
        return DocumentedError(e) && (data[0] & 1) == 0 ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    try {
        if (std::string finding = CheckWrittenForm(resource); !finding.empty()) {
            return finding;
        }
        if (name.empty()) {
            name = FirstEntryName(resource.Resource().MemoryStream().ToBytes());
        }
        return CheckLookUp(resource, name);
    } catch (const Exception& e) {
        return DocumentedError(e) ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
