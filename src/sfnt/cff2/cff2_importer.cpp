#include "sfnt/cff2/cff2_importer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "outline/glyph_layers.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "sfnt/cff2/cff2_charstring.h"
#include "sfnt/cff2/cff2_data.h"
#include "variation/font_masters.h"
#include "variation/item_variation_store.h"
#include "variation/variation_axes.h"

#include <vector>

namespace qm {

namespace {
// The most regions one blend can take: its value count, one default and a delta per region fill at most
// the operand stack's 1,025 places. Every region peak becomes a master, and what is built over the
// masters (their interpolators) grows with the cube of their number, so a store of more is refused.
constexpr int32_t kMaxCFF2Regions = cff2::kDictStackLimit - 1;
} // namespace

TCFF2Importer::TCFF2Importer(TFontContainer* aFontContainer)
    : fFontContainer(aFontContainer), fTopDICT(std::make_unique<cff2::TTopDICT>()),
      fGlobalSubrINDEX(std::make_unique<cff2::TIndex>()),
      fCharStringINDEX(std::make_unique<cff2::TCharStrings>()),
      fFontDICTINDEX(std::make_unique<cff2::TIndex>()),
      fPrivateDICTs(std::make_unique<cff2::TPrivateDICTs>()),
      fItemVariationStore(std::make_unique<TItemVariationStore>()) {}

TCFF2Importer::~TCFF2Importer() = default;

void TCFF2Importer::LoadFromCFF2Table(TStream& aStream) {
    const int64_t start = 0;
    aStream.SetPosition(start);
    const int64_t left = aStream.Size() - start;
    TCFF2Header header;
    const std::u16string_view cut = kCFF2HeaderLayout.Read(aStream, header);
    // A table that ends inside the header fails as the stream's reads of its fields do; one that ends
    // right before topDictLength reads it as 0.
    if (!cut.empty() && cut != u"topDictLength") {
        RaiseDetailedReadError(u"uint8", 1, 0);
    }
    if (cut == u"topDictLength" &&
        left > static_cast<int64_t>(kCFF2HeaderLayout.OffsetOf(u"topDictLength"))) {
        RaiseDetailedReadError(u"uint16", 2, 1);
    }
    const int32_t major = header.majorVersion;
    const int32_t headerSize = header.headerSize;
    const int32_t topDICTLength = header.topDictLength;
    if (major != 2 || headerSize != static_cast<int32_t>(kCFF2HeaderLayout.Size)) {
        throw Exception(u"Invalid CFF2 header");
    }
    fTopDICT->LoadFromStream(aStream, topDICTLength);
    const int64_t afterTopDICT = headerSize + topDICTLength;
    aStream.SetPosition(start + afterTopDICT);
    fGlobalSubrINDEX->LoadFromStream(aStream);

    if (fTopDICT->fCharStringINDEXOffset < afterTopDICT) {
        throw Exception(u"Invalid CharStringINDEXOffset");
    }
    aStream.SetPosition(start + fTopDICT->fCharStringINDEXOffset);
    fCharStringINDEX->LoadFromStream(aStream);
    if (fCharStringINDEX->Count() != fFontContainer->Count()) {
        throw Exception(u"Glyph count mismatch");
    }
    if (fTopDICT->fFontDICTSelectOffset > 0) {
        fFontDICTSelect = std::make_unique<cff2::TFontDICTSelect>();
        aStream.SetPosition(start + fTopDICT->fFontDICTSelectOffset);
        fFontDICTSelect->LoadFromStream(aStream, fCharStringINDEX->Count());
    }
    if (fTopDICT->fFontDICTINDEXOffset < afterTopDICT) {
        throw Exception(u"Invalid CharStringINDEXOffset");
    }
    aStream.SetPosition(start + fTopDICT->fFontDICTINDEXOffset);
    fFontDICTINDEX->LoadFromStream(aStream);
    ReadFontDICTs(aStream);
    if (fTopDICT->fVariationStoreOffset > 0) {
        aStream.SetPosition(start + fTopDICT->fVariationStoreOffset + 2);
        fItemVariationStore->LoadFromStream(aStream, fFontContainer->VariationAxes()->Used());
        const int32_t regions = fItemVariationStore->fVariationRegionList.Count();
        if (regions > kMaxCFF2Regions) {
            RaiseFontException(
                Format(u"CFF2 variation store: regionCount %d is more than the %d regions one blend can take",
                       {regions, kMaxCFF2Regions}));
        }
    }
    BuildOutlines();
}

void TCFF2Importer::ReadFontDICTs(TStream& aStream) {
    for (int32_t i = 0; i < fFontDICTINDEX->Count(); ++i) {
        const std::span<const uint8_t> bytes = fFontDICTINDEX->Item(i);
        // An empty font DICT still takes its place: FDSelect numbers the private DICTs by font DICT.
        if (bytes.empty()) {
            fPrivateDICTs->Add(std::make_unique<cff2::TPrivateDICT>());
            continue;
        }
        cff2::TFontDICT fontDICT;
        fontDICT.LoadFromBytes(bytes);
        auto privateDICT = std::make_unique<cff2::TPrivateDICT>();
        if (fontDICT.fPrivateDICTSize > 0 && fontDICT.fPrivateDICTOffset > 0) {
            aStream.SetPosition(fontDICT.fPrivateDICTOffset);
            privateDICT->LoadFromStream(aStream, fontDICT.fPrivateDICTSize);
            if (privateDICT->fLocalSubrINDEXOffset > 0) {
                privateDICT->fLocalSubrINDEX = std::make_unique<cff2::TIndex>();
                aStream.SetPosition(static_cast<int64_t>(fontDICT.fPrivateDICTOffset) +
                                    privateDICT->fLocalSubrINDEXOffset);
                privateDICT->fLocalSubrINDEX->LoadFromStream(aStream);
            }
        }
        fPrivateDICTs->Add(std::move(privateDICT));
    }
}

// Only the peaks: a region's start and end are where it fades out, no design of their own. The masters
// are made in one step, so that their metrics come from one build of the interpolators.
void TCFF2Importer::ForcePeakMasters() {
    std::vector<TVarTuple> peaks;
    peaks.reserve(static_cast<size_t>(fItemVariationStore->fVariationRegionList.Count()));
    for (const TVariationRegion* region : fItemVariationStore->fVariationRegionList) {
        peaks.emplace_back().Assign(region->fPeakTuple);
    }
    fFontContainer->FontMasters()->ForceMasters(peaks, true);
}

void TCFF2Importer::BuildOutlines() {
    ForcePeakMasters();
    cff2::TCharString charString(fGlobalSubrINDEX.get(), fItemVariationStore.get());
    for (TFontMaster* master : *fFontContainer->FontMasters()) {
        charString.fFontMaster = master;
        for (int32_t i = 0; i < fCharStringINDEX->Count(); ++i) {
            TGlyphLayerMaster* layer = fFontContainer->Items(i)->Layers()->ForceMaster(master, false);
            const std::span<const uint8_t> bytes = fCharStringINDEX->Item(i);
            if (bytes.empty()) {
                continue;
            }
            const int32_t fontDICT = fFontDICTSelect ? fFontDICTSelect->GetFontDICTIndex(i) : 0;
            // FDSelect is font data: a number past the font DICTs is damage, not an index to trust.
            if (fontDICT < 0 || fontDICT >= fPrivateDICTs->Count()) {
                RaiseFontException(Format(u"CFF2 glyph %d selects font DICT %d, but the font has %d",
                                          {i, fontDICT, fPrivateDICTs->Count()}));
            }
            charString.PrivateDICT = fPrivateDICTs->Items(fontDICT);
            charString.fGlyphLayer = layer;
            charString.LoadFromStream(bytes);
        }
    }
}

} // namespace qm
