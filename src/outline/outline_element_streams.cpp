// The element and element-list forms of TOutlineElements: the project and undo form, which refers to a
// component's glyph by its index, and the universal (clipboard) form, which names it.
#include "outline/outline_element_list.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "outline/composite_member.h"
#include "outline/outline_elements.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <string>

namespace qm {

namespace {

// The fewest bytes an element of either form takes: the type byte and an empty contour (curve kind,
// closed flag, point count). Counts are checked against it before anything is read for them.
constexpr int64_t kSmallestElementBytes = 1 + 2 + 1 + 4;

enum class TStoredElementType : uint8_t { Path = 0, Component = 1 };

TStoredElementType ReadStoredElementType(TStream& aStream) {
    const uint8_t type = ReadUInt8(aStream);
    if (type != static_cast<uint8_t>(TStoredElementType::Path) &&
        type != static_cast<uint8_t>(TStoredElementType::Component)) {
        throw Exception(u"Unexpected element type");
    }
    return static_cast<TStoredElementType>(type);
}

void WriteStoredElementType(TStream& aStream, const TOutlineElement& aElement) {
    WriteUInt8(aStream, aElement.ElementType() == TElementType::etPath
                            ? static_cast<uint8_t>(TStoredElementType::Path)
                            : static_cast<uint8_t>(TStoredElementType::Component));
}

// The element count of a list form, checked against the bytes left; a negative count is none.
int32_t ReadElementCount(TStream& aStream) {
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return 0;
    }
    RequireRemainingDetailed(aStream, int64_t{count} * kSmallestElementBytes, u"element count");
    return count;
}

} // namespace

void TOutlineElements::SaveElementToStream(TStream& aStream, int32_t aIndex) const {
    const TOutlineElement& element = *Items(aIndex);
    WriteStoredElementType(aStream, element);
    element.SaveToStream(aStream);
}

void TOutlineElements::LoadElementFromStream(TStream& aStream, int32_t aIndex) {
    TOutlineElement* element = nullptr;
    if (ReadStoredElementType(aStream) == TStoredElementType::Path) {
        element = InsertPath(aIndex, TBezierCurve::bcQuadraticTTF);
    } else {
        element = InsertComponent(aIndex);
    }
    element->LoadFromStream(aStream);
}

void TOutlineElements::SaveToStreamEx(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (int32_t i = 0; i < Count(); ++i) {
        SaveElementToStream(aStream, i);
    }
}

void TOutlineElements::LoadFromStreamEx(TStream& aStream) {
    Clear();
    const int32_t count = ReadElementCount(aStream);
    for (int32_t i = 0; i < count; ++i) {
        LoadElementFromStream(aStream, i);
    }
}

void TOutlineElements::SaveElementToStreamUniversal(TStream& aStream, int32_t aIndex) const {
    // The element writes its own type byte in front of its universal form.
    Items(aIndex)->SaveToStreamUniversal(aStream);
}

void TOutlineElements::LoadElementFromStreamUniversal(TStream& aStream) {
    if (ReadStoredElementType(aStream) == TStoredElementType::Path) {
        AddPath(TBezierCurve::bcQuadraticTTF)->LoadFromStream(aStream);
        return;
    }
    // Read whole first, so that the stream stays aligned whether the component is kept or not.
    TCompositeMember read;
    std::u16string glyphName;
    read.LoadFromStreamUniversal(aStream, glyphName);
    TFontContainer* font = GetFont();
    TGlyphContainer* glyph = nullptr;
    if (font == nullptr || !font->GlyphByName(glyphName, glyph)) {
        return;
    }
    // The owning glyph itself, or a glyph that uses it, would close a cycle.
    if (const TGlyphContainer* owner = GetGlyph();
        owner != nullptr && glyph->UsesGlyph(owner->GlyphIndex())) {
        return;
    }
    TCompositeMember& member = AddComponent()->CompositeMember();
    member.SetGlyphAndIndex(glyph);
    member.SetMatrix(read.Matrix());
    member.OppositeDirection = read.OppositeDirection;
}

void TOutlineElements::SaveToStreamUniversal(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (int32_t i = 0; i < Count(); ++i) {
        SaveElementToStreamUniversal(aStream, i);
    }
}

void TOutlineElements::LoadFromStreamUniversal(TStream& aStream) {
    Clear();
    const int32_t count = ReadElementCount(aStream);
    for (int32_t i = 0; i < count; ++i) {
        LoadElementFromStreamUniversal(aStream);
    }
}

} // namespace qm
