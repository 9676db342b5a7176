// The program's own streams of an outline: the current project and undo form and the older generations
// it still reads, the oldest (QM13) project form, and the universal (clipboard) form; and the universal
// form of the outline data that pairs an outline with its metrics.
#include "outline/outline_base.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/content_serial.h"
#include "foundation/stream_helpers.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <cmath>
#include <memory>
#include <vector>

namespace qm {

namespace {

// The generations of the outline forms that PreciseLoadFromStreamEx tells apart.
constexpr int32_t kLastOlderOutlineGeneration = 8;      // above: the current form
constexpr int32_t kLastUncachedSimpleGeneration = 6;    // above: simple outlines carry their four boxes
constexpr uint32_t kFirstQM13GenerationWithTrailer = 4; // a QM13 simple outline ends in one spare byte

enum class TOlderOutlineKind : uint8_t { Simple = 1, Composite = 2 };

// The first value of an older composite record, where a simple one keeps its contour count.
constexpr int32_t kCompositeContourMarker = -1;

// The fewest bytes of the records counted by the older forms: an empty contour in the data form (curve
// kind, closed, count) and in the project form of a generation (curve kind, closed from generation 3,
// count); a member in the older form.
constexpr int64_t kSmallestDataContourBytes = 2 + 1 + 2;
constexpr int64_t SmallestProjectContourBytes(uint32_t aVersion) {
    return aVersion > 2 ? 2 + 1 + 4 : 2 + 4;
}

// The short instruction block of the older forms: a uint16 BE length and the bytes; a non-empty block
// becomes the instructions.
void ReadShortInstructionBlock(TStream& aStream, TOutlineBase& aOutline) {
    const uint16_t count = ReadUInt16BE(aStream);
    if (count == 0) {
        return;
    }
    RequireRemainingDetailed(aStream, count, u"instruction bytes");
    aOutline.InstructionStream().Clear();
    aOutline.HintingDataCopyFrom(aStream, count);
}

// An overlap state of an older simple record; an ordinal no state has reads as unknown.
THasOverlap ReadStoredOverlapState(TStream& aStream) {
    const uint8_t ordinal = ReadUInt8(aStream);
    return ordinal <= static_cast<uint8_t>(THasOverlap::hoNo) ? static_cast<THasOverlap>(ordinal)
                                                              : THasOverlap::hoUnknown;
}

// The contour count of an older simple record, refused when it is not positive.
void RequirePositiveContourCount(int32_t aCount) {
    if (aCount <= 0) {
        RaiseFontExceptionFmt(u"Simple Glyph with %d number of contours", {aCount});
    }
}

void ReadDataContours(TStream& aStream, TOutlineElements& aElements, int32_t aCount) {
    RequireRemainingDetailed(aStream, int64_t{aCount} * kSmallestDataContourBytes, u"contour count");
    for (int32_t i = 0; i < aCount; ++i) {
        aElements.AddPath(TBezierCurve::bcQuadraticTTF)->Contour().LoadFromStream(aStream);
    }
}

void ReadOlderMembers(TStream& aStream, TOutlineElements& aElements, int64_t aCount) {
    RequireRemainingDetailed(aStream, aCount * TCompositeMember::kOlderFormSize, u"member count");
    for (int64_t i = 0; i < aCount; ++i) {
        aElements.AddComponent()->CompositeMember().LoadFromStream(aStream);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Current form and older generations

void TOutlineBase::PreciseSaveToStreamEx(TStream& aStream) {
    fElements->SaveToStreamEx(aStream);
    SaveHintingDataToStream(aStream);
}

void TOutlineBase::PreciseLoadFromStreamEx(TStream& aStream, int32_t aVersion) {
    Clear();
    if (aVersion > kLastOlderOutlineGeneration) {
        fElements->LoadFromStreamEx(aStream);
        LoadHintingDataFromStream(aStream);
        return;
    }
    const uint8_t kind = ReadUInt8(aStream);
    if (kind == static_cast<uint8_t>(TOlderOutlineKind::Simple)) {
        if (aVersion <= kLastUncachedSimpleGeneration) {
            Clear();
            const int32_t count = ReadInt16BE(aStream);
            RequirePositiveContourCount(count);
            const TDoubleRect pointBox = ReadDoubleRect(aStream);
            ReadDataContours(aStream, *fElements, count);
            fBoundingBoxPoint = pointBox;
            ReadShortInstructionBlock(aStream, *this);
            return;
        }
        TDoubleRect boxes[4];
        for (TDoubleRect& box : boxes) {
            box = ReadDoubleRect(aStream);
        }
        const THasOverlap overlap = ReadStoredOverlapState(aStream);
        const bool boxesOutdated = ReadUInt8(aStream) != 0;
        const int32_t count = ReadInt16BE(aStream);
        RequirePositiveContourCount(count);
        ReadDataContours(aStream, *fElements, count);
        fElements->DeleteInvalidElements();
        LoadHintingDataFromStream(aStream);
        // Stored last: reading the contours and the instructions marks the boxes outdated, and the
        // record's own boxes and flag are to hold until the next change.
        fBoundingBoxPoint = boxes[0];
        fBoundingBoxInk = boxes[1];
        fBoundingBoxOn = boxes[2];
        fBoundingBoxRevSlanted = boxes[3];
        fHasOverlap2 = overlap;
        fBoundingBoxesOutdated = boxesOutdated;
        GlyphDataChanged();
        return;
    }
    if (kind == static_cast<uint8_t>(TOlderOutlineKind::Composite)) {
        const int32_t first = ReadInt16BE(aStream);
        if (first != kCompositeContourMarker) {
            RaiseFontExceptionFmt(u"Composite Glyph with %d number of contours", {first});
        }
        const TDoubleRect pointBox = ReadDoubleRect(aStream);
        const uint16_t count = ReadUInt16BE(aStream);
        ReadOlderMembers(aStream, *fElements, count);
        fBoundingBoxPoint = pointBox;
        ReadShortInstructionBlock(aStream, *this);
        fElements->InitCompositeConnections();
    }
}

bool TOutlineBase::AssignProjectRecord(TOutlineBase& aSource) {
    if (&aSource == this) {
        return false;
    }
    TFontContainer* font = fElements->GetFont();
    // The record names a member glyph by its index, which the reader keeps to 16 bits.
    auto memberIndex = [](const TCompositeMember& aMember) {
        return static_cast<uint16_t>(static_cast<uint32_t>(aMember.fGlyph->GlyphIndex()) & 0xFFFF);
    };
    for (const TOutlineElement* element : aSource.Elements()) {
        if (const TOutlinePath* path = element->AsPath()) {
            for (const TTrueTypePoint* point : path->Contour()) {
                if (!std::isfinite(point->Coordinate.X) || !std::isfinite(point->Coordinate.Y)) {
                    return false;
                }
            }
        } else if (const TOutlineComponent* component = element->AsComponent()) {
            const TCompositeMember& member = component->CompositeMember();
            if (member.fGlyph == nullptr || (font != nullptr && memberIndex(member) >= font->Count())) {
                return false;
            }
        } else {
            return false;
        }
    }
    std::vector<std::unique_ptr<TOutlineElement>> elements;
    elements.reserve(static_cast<size_t>(aSource.Elements().Count()));
    for (const TOutlineElement* element : aSource.Elements()) {
        if (const TOutlinePath* path = element->AsPath()) {
            auto copy = std::make_unique<TOutlinePath>(fElements.get(), TBezierCurve::bcQuadraticTTF);
            copy->Contour().AssignProjectRecord(path->Contour());
            elements.push_back(std::move(copy));
            continue;
        }
        const TCompositeMember& member = element->AsComponent()->CompositeMember();
        auto copy = std::make_unique<TOutlineComponent>(fElements.get());
        TCompositeMember& target = copy->CompositeMember();
        target.GlyphIndexOrg = memberIndex(member);
        target.SetMatrix(member.Matrix());
        target.OppositeDirection = member.OppositeDirection;
        target.SetGlyph(font != nullptr ? font->Items(target.GlyphIndexOrg) : nullptr);
        elements.push_back(std::move(copy));
    }
    fElements->ReplaceAllElements(elements);
    fInstructionStream.Clear();
    const int64_t instructions = aSource.fInstructionStream.Size();
    if (instructions > 0) {
        aSource.fInstructionStream.SetPosition(0);
        fInstructionStream.CopyFrom(aSource.fInstructionStream, instructions);
    }
    // The reader of the instruction block ends every read with a change.
    Changed();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Oldest project form

void TOutlineBase::LoadFromProjectStream(TStream& aStream, uint32_t aVersion) {
    Clear();
    const uint8_t kind = static_cast<uint8_t>(ReadUInt16BE(aStream) & 0xFF);
    if (kind == static_cast<uint8_t>(TOlderOutlineKind::Simple)) {
        const TDoubleRect pointBox = ReadDoubleRect(aStream);
        const int32_t count = ReadInt32BE(aStream);
        if (count < 1) {
            RaiseFontExceptionFmt(u"Simple Glyph with %d number of contours", {count});
        }
        RequireRemainingDetailed(aStream, int64_t{count} * SmallestProjectContourBytes(aVersion),
                                 u"contour count");
        for (int32_t i = 0; i < count; ++i) {
            fElements->AddPath(TBezierCurve::bcQuadraticTTF)
                ->Contour()
                .LoadFromProjectStream(aStream, aVersion);
        }
        fBoundingBoxPoint = pointBox;
        LoadHintingDataFromStream(aStream);
        if (aVersion >= kFirstQM13GenerationWithTrailer) {
            ReadUInt8(aStream);
        }
        return;
    }
    if (kind == static_cast<uint8_t>(TOlderOutlineKind::Composite)) {
        const TDoubleRect pointBox = ReadDoubleRect(aStream);
        const int32_t count = ReadInt32BE(aStream);
        ReadOlderMembers(aStream, *fElements, count > 0 ? count : 0);
        fBoundingBoxPoint = pointBox;
        LoadHintingDataFromStream(aStream);
    }
}

// ---------------------------------------------------------------------------------------------------
// Universal form

void TOutlineBase::SaveToUniversalStream(TStream& aStream) {
    fElements->SaveToStreamUniversal(aStream);
    SaveHintingDataToStream(aStream);
}

void TOutlineBase::LoadFromUniversalStream(TStream& aStream, double aScale) {
    Clear();
    fElements->LoadFromStreamUniversal(aStream);
    if (!SameValueCoarse(aScale, 1)) {
        ScaleOutline(aScale);
    }
    // Kept unscaled: instructions address points and the grid, not distances in font units.
    LoadHintingDataFromStream(aStream);
}

// ---------------------------------------------------------------------------------------------------
// TOutlineData

namespace {

TOutlineBase& OutlineOfData(TOutlineData& aData) {
    if (aData.fOutline == nullptr) {
        RaiseFontException(u"The outline data holds no outline to stream");
    }
    return *aData.fOutline;
}

} // namespace

void TOutlineData::SaveToUniversalStream(TStream& aStream) {
    OutlineOfData(*this).SaveToUniversalStream(aStream);
}

void TOutlineData::LoadFromUniversalStream(TStream& aStream, bool aSameFont, double aScale) {
    OutlineOfData(*this).LoadFromUniversalStream(aStream, aScale);
    // Instructions of another font do not fit this one's outlines, control values and functions.
    if (!aSameFont) {
        fOutline->RemoveHintingData();
    }
}

} // namespace qm
