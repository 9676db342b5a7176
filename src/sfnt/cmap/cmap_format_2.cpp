// Format 2 of the character map: mixed single- and double-byte codes (lead byte * 256 + trail byte)
// through 256 subheader keys, one per high byte. The writer lets a group of codes reuse a window of an
// earlier group's glyph array, with an idDelta, when every entry then reads back unchanged.

#include "sfnt/cmap/cmap_format_io.h"
#include "sfnt/cmap/cmap_subtable.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"

#include <array>
#include <memory>
#include <span>

namespace qm {

using cmap_io::TCmapMappingSink;

namespace {

constexpr int64_t kSubHeaderKeys = kCmapByteHeaderLayout.Size;
constexpr int64_t kSubHeaders = kSubHeaderKeys + 2 * 256;
constexpr int64_t kSubHeaderSize = kCmapSubHeaderLayout.Size;
constexpr int64_t kIdRangeOffsetAt = kCmapSubHeaderLayout.OffsetOf(u"idRangeOffset");

} // namespace

// The writer's working object: a group of codes per high byte and how the groups share glyph arrays.
class TFormat2MappingGroups {
public:
    struct TGroup {
        uint16_t firstCode = 0;
        uint16_t lastCode = 0;
        uint16_t entryCount = 0;
        int16_t idDelta = 0;
        bool shared = false;
        uint8_t host = 0;
        uint8_t windowStart = 0;
        uint16_t arrayOffset = 0;
        std::array<uint16_t, 256> glyphs{};
    };

    // aMappings: sorted, one per character, none above U+FFFF.
    TFormat2MappingGroups(uint32_t SubTableLanguage,
                          std::span<const TCharacterToGlyphIndexMapping> aMappings);
    // Everything after the format word. Raises FontException when the subtable exceeds 65,535 bytes.
    void SaveFormat(std::vector<uint8_t>& aOut);

    uint32_t TheSubTableLanguage;
    std::array<TGroup, 256> Groups{};

private:
    bool TryShareGroup(int aGroup, int aHost);
};

TFormat2MappingGroups::TFormat2MappingGroups(uint32_t SubTableLanguage,
                                             std::span<const TCharacterToGlyphIndexMapping> aMappings)
    : TheSubTableLanguage(SubTableLanguage) {
    std::array<int32_t, 256> counts{};
    for (const TCharacterToGlyphIndexMapping& m : aMappings) {
        // A glyph array entry of 0 reads as no glyph: a mapping to glyph 0 (a reading of entry + idDelta
        // wrapping to 0) is written as none, and takes no subheader, which would make its high byte a
        // lead byte of nothing.
        if (m.GlyphIndex == 0) {
            continue;
        }
        const int h = m.Character >> 8;
        const auto l = static_cast<uint16_t>(m.Character & 0xFF);
        TGroup& g = Groups[static_cast<size_t>(h)];
        if (counts[static_cast<size_t>(h)]++ == 0) {
            g.firstCode = l;
            g.lastCode = l;
        } else if (l > g.lastCode) {
            g.lastCode = l;
        }
        g.glyphs[l] = m.GlyphIndex;
    }
    for (size_t h = 0; h < 256; ++h) {
        if (counts[h] > 0) {
            Groups[h].entryCount = static_cast<uint16_t>(Groups[h].lastCode - Groups[h].firstCode + 1);
        }
    }
    std::array<bool, 256> hostOfOther{};
    for (int i = 1; i <= 255; ++i) {
        for (int j = 255; j >= 0; --j) {
            if (Groups[static_cast<size_t>(j)].entryCount != i || hostOfOther[static_cast<size_t>(j)]) {
                continue;
            }
            for (int k = 0; k < j; ++k) {
                const TGroup& host = Groups[static_cast<size_t>(k)];
                if (!host.shared && host.entryCount >= i && TryShareGroup(j, k)) {
                    hostOfOther[static_cast<size_t>(k)] = true;
                    break;
                }
            }
        }
    }
}

bool TFormat2MappingGroups::TryShareGroup(int aGroup, int aHost) {
    TGroup& a = Groups[static_cast<size_t>(aGroup)];
    const TGroup& b = Groups[static_cast<size_t>(aHost)];
    for (int t = 0; t == 0 || t <= b.entryCount - a.entryCount - 2; ++t) {
        const int hostFirst = b.firstCode + t;
        const auto delta =
            static_cast<int16_t>(static_cast<uint16_t>(a.glyphs[a.firstCode] - b.glyphs[hostFirst]));
        bool matches = true;
        for (int p = 0; p < a.entryCount && matches; ++p) {
            const uint16_t hostEntry = b.glyphs[static_cast<size_t>(hostFirst + p)];
            const uint16_t own = a.glyphs[static_cast<size_t>(a.firstCode + p)];
            // A host entry of 0 reads as no glyph; any other as entry + delta, which must then be a glyph
            // of the own group, not 0 (that would read back as a mapping to glyph 0 the group has not).
            matches = hostEntry == 0 ? own == 0 : own != 0 && own == static_cast<uint16_t>(hostEntry + delta);
        }
        if (matches) {
            a.shared = true;
            a.host = static_cast<uint8_t>(aHost);
            a.windowStart = static_cast<uint8_t>(hostFirst);
            a.idDelta = delta;
            return true;
        }
    }
    return false;
}

void TFormat2MappingGroups::SaveFormat(std::vector<uint8_t>& aOut) {
    const size_t at = aOut.size();
    TCmapByteHeader header{2, 0, static_cast<uint16_t>(TheSubTableLanguage & 0xFFFF)};
    kCmapByteHeaderLayout.Append(aOut, header);
    std::array<bool, 256> hasSubHeader{};
    int32_t n = 0;
    for (size_t h = 0; h < 256; ++h) {
        hasSubHeader[h] = h == 0 || Groups[h].entryCount > 0;
        // subHeaderKeys hold subHeader index * 8.
        AppendBigEndian(aOut, static_cast<uint16_t>(hasSubHeader[h] ? kSubHeaderSize * n : 0));
        n += hasSubHeader[h] ? 1 : 0;
    }
    int64_t total = 0;
    for (size_t h = 0; h < 256; ++h) {
        if (hasSubHeader[h] && !Groups[h].shared) {
            Groups[h].arrayOffset = static_cast<uint16_t>(total);
            total += 2 * int64_t{Groups[h].entryCount};
        }
    }
    const int64_t length = kSubHeaders + kSubHeaderSize * n + total;
    if (length > 0xFFFF) {
        RaiseFontExceptionFmt(u"Cmap Format 2 subtable of %d bytes exceeds the 65535 its length field holds.",
                              {length});
    }
    for (size_t h = 0; h < 256; ++h) {
        TGroup& g = Groups[h];
        if (hasSubHeader[h] && g.shared) {
            const TGroup& host = Groups[g.host];
            g.arrayOffset = static_cast<uint16_t>(host.arrayOffset + 2 * (g.windowStart - host.firstCode));
        }
    }
    int32_t m = 0;
    for (size_t h = 0; h < 256; ++h) {
        if (!hasSubHeader[h]) {
            continue;
        }
        const TGroup& g = Groups[h];
        // From the idRangeOffset of subHeader m past the remaining subHeaders into the glyph arrays.
        const TCmapSubHeader subHeader{
            g.firstCode, g.entryCount, g.shared ? g.idDelta : int16_t{0},
            static_cast<uint16_t>(kSubHeaderSize * (n - m) + g.arrayOffset - kIdRangeOffsetAt)};
        kCmapSubHeaderLayout.Append(aOut, subHeader);
        ++m;
    }
    for (size_t h = 0; h < 256; ++h) {
        const TGroup& g = Groups[h];
        if (hasSubHeader[h] && !g.shared) {
            for (int p = 0; p < g.entryCount; ++p) {
                AppendBigEndian(aOut, g.glyphs[static_cast<size_t>(g.firstCode + p)]);
            }
        }
    }
    header.length = static_cast<uint16_t>(aOut.size() - at);
    cmap_io::StoreCmapRecordAt(aOut, at, kCmapByteHeaderLayout, header);
}

// ---------------------------------------------------------------------------------------------------
// TCmapEncodingSubTable

void TCmapEncodingSubTable::LoadFormat2(const TBoundedReader& aWindow, TCmapMappingSink& aSink) {
    TCmapByteHeader header;
    cmap_io::ReadCmapRecord(aWindow, 0, kCmapByteHeaderLayout, header);
    FSubTableLanguage = header.language;
    if (header.length < 512) {
        return;
    }
    aWindow.Require(kSubHeaderKeys, 2 * 256, u"subHeaderKeys");
    bool zeroKeyRead = false;
    for (int64_t h = 0; h < 256; ++h) {
        const uint16_t key = aWindow.ReadUnchecked<uint16_t>(kSubHeaderKeys + 2 * h);
        if (key == 0) {
            if (zeroKeyRead) {
                continue;
            }
            zeroKeyRead = true;
        }
        const int64_t subHeaderAt = kSubHeaders + key;
        TCmapSubHeader subHeader;
        cmap_io::ReadCmapRecord(aWindow, subHeaderAt, kCmapSubHeaderLayout, subHeader);
        const uint16_t firstCode = subHeader.firstCode;
        const uint16_t entryCount = subHeader.entryCount;
        const auto idDelta = static_cast<uint16_t>(subHeader.idDelta);
        if (entryCount == 0) {
            continue;
        }
        // A trail byte is a byte: the codes of a subheader end at 255.
        int64_t count = entryCount;
        if (firstCode + count > 256) {
            TWarningCollector::AddFmt(
                u"[cmap encoding format 2] The subheader of high byte %d runs past code 255 "
                u"(firstCode %d, entryCount %d); the codes beyond are not read.",
                {h, firstCode, entryCount});
            count = std::max<int64_t>(0, 256 - firstCode);
        }
        aSink.Spend(count);
        const int64_t entries = subHeaderAt + kIdRangeOffsetAt + subHeader.idRangeOffset;
        for (int64_t k = 0; k < count; ++k) {
            const uint16_t entry = aWindow.Read<uint16_t>(entries + 2 * k, u"glyphIdArray");
            if (entry != 0) {
                aSink.Add(h * 256 + firstCode + k, (entry + idDelta) & 0xFFFF);
            }
        }
    }
}

void TCmapEncodingSubTable::SaveFormat2(std::vector<uint8_t>& aOut) const {
    // 128 KiB of glyphs: not on the stack.
    auto groups = std::make_unique<TFormat2MappingGroups>(
        FSubTableLanguage,
        cmap_io::FirstMappings(CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList, 0, 0xFFFF)
            .View());
    groups->SaveFormat(aOut);
}

} // namespace qm
