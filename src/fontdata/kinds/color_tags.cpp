#include "fontdata/kinds/color_tags.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <array>

namespace qm {

namespace {

struct TTagDefinition {
    TAlphaColor Color;
    const char16_t* Description;
};

constexpr std::array<TTagDefinition, 5> kDefaultTagDefinitions = {{
    {0xFFFF6666u, u"Important"},
    {0xFFFFC066u, u"Incomplete"},
    {0xFF99FF9Au, u"Completed"},
    {0xFFCD99FFu, u"Review"},
    {0xFF99FEFFu, u"Workspace"},
}};

// The colour labels of the .glyphs format, in the order of its colour numbers.
constexpr std::array<TTagDefinition, 12> kGlyphsFormatTagDefinitions = {{
    {0xFFE1683Fu, u"Red"},
    {0xFFFDB149u, u"Orange"},
    {0xFFB8955Cu, u"Brown"},
    {0xFFF9EB33u, u"Yellow"},
    {0xFFBCF581u, u"Light Green"},
    {0xFF3BA73Bu, u"Dark Green"},
    {0xFF3FADFBu, u"Cyan"},
    {0xFF335CE6u, u"Blue"},
    {0xFF9945D4u, u"Purple"},
    {0xFFFB7DBCu, u"Pink"},
    {0xFFCCCCCCu, u"Light Gray"},
    {0xFF666666u, u"Dark Gray"},
}};

// Names for colours that get a tag on the fly.
struct TNamedTagColor {
    uint8_t Red;
    uint8_t Green;
    uint8_t Blue;
    const char16_t* Name;
};

constexpr std::array<TNamedTagColor, 17> kNamedTagColors = {{
    {255, 153, 153, u"Red"},
    {154, 153, 255, u"Blue"},
    {154, 255, 153, u"Light Green"},
    {255, 153, 205, u"Orchid"},
    {153, 255, 255, u"Cyan"},
    {153, 205, 255, u"Cyan"},
    {255, 153, 253, u"Magenta"},
    {255, 254, 153, u"Yellow"},
    {255, 204, 153, u"Orange"},
    {205, 255, 153, u"Sulu"},
    {153, 255, 205, u"Aquamarine"},
    {255, 153, 204, u"Rose"},
    {247, 255, 0, u"Yellow"},
    {128, 23, 201, u"Purple"},
    {250, 92, 171, u"Pink"},
    {171, 242, 97, u"Green"},
    {64, 64, 64, u"Dark Gray"},
}};

// Distance 32 in red-green-blue space, compared squared so that integers decide exactly.
constexpr int32_t kColorNameDistanceSquared = 32 * 32;
constexpr int32_t kTagSettingsStreamVersion = 1;
// The smallest entry: its colour and an empty description's character count.
constexpr int64_t kMinTagEntryBytes = 8;

template <size_t N> void FillTagSettings(TTagSettings& settings, const std::array<TTagDefinition, N>& defs) {
    settings.Clear();
    for (const TTagDefinition& def : defs) {
        TTagEntry* entry = settings.AddTag();
        entry->fTagColor = def.Color;
        entry->fTagDescription = def.Description;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TTagEntry

int32_t TTagEntry::DefaultIndex() const {
    int32_t result = -1;
    for (size_t i = 0; i < kDefaultTagDefinitions.size(); ++i) {
        if (kDefaultTagDefinitions[i].Color == fTagColor) {
            result = static_cast<int32_t>(i);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// TTagSettings

TTagSettings::TTagSettings() {
    Reset();
}

void TTagSettings::Reset() {
    FillTagSettings(*this, kDefaultTagDefinitions);
}

void TTagSettings::InitGlyphs() {
    FillTagSettings(*this, kGlyphsFormatTagDefinitions);
}

TTagEntry* TTagSettings::AddTag() {
    auto entry = std::make_unique<TTagEntry>();
    TTagEntry* result = entry.get();
    Add(std::move(entry));
    return result;
}

int32_t TTagSettings::ForceColor(TAlphaColor aColor) {
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->fTagColor == aColor) {
            return i;
        }
    }
    TTagEntry* entry = AddTag();
    entry->fTagColor = aColor;
    entry->fTagDescription = TagDescriptionForColor(aColor);
    return Count() - 1;
}

TAlphaColor TTagSettings::TagColor(int32_t aTagIndex) const {
    return ValidIndex(aTagIndex) ? Items(aTagIndex)->fTagColor : 0;
}

void TTagSettings::RebuildIds() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->fItemIndex = i;
    }
}

void TTagSettings::Assign(const TTagSettings& aSettings) {
    if (&aSettings != this) {
        Clear();
        for (const TTagEntry* source : aSettings) {
            TTagEntry* entry = AddTag();
            entry->fTagColor = source->fTagColor;
            entry->fTagDescription = source->fTagDescription;
        }
    }
    if (fOnChange) {
        fOnChange(this);
    }
}

void TTagSettings::SaveToStream(TStream& aStream) const {
    StreamWriteInteger(aStream, kTagSettingsStreamVersion);
    StreamWriteInteger(aStream, Count());
    for (const TTagEntry* entry : *this) {
        StreamWriteLongWord(aStream, entry->fTagColor);
        StreamWriteUnicodeString(aStream, entry->fTagDescription);
    }
}

void TTagSettings::LoadFromStream(TStream& aStream) {
    Clear();
    int32_t version = StreamReadInteger(aStream);
    if (version != kTagSettingsStreamVersion) {
        return;
    }
    int32_t count = StreamReadInteger(aStream);
    int64_t remaining = aStream.Remaining();
    if (count > remaining / kMinTagEntryBytes) {
        throw EReadError(std::u16string(SReadError) + u": tag settings count " + IntToStr(count) +
                         u" exceeds the " + IntToStr(remaining) + u" bytes left");
    }
    for (int32_t i = 0; i < count; ++i) {
        TAlphaColor color = StreamReadLongWord(aStream);
        std::u16string description = StreamReadUnicodeString(aStream);
        TTagEntry* entry = AddTag();
        entry->fTagColor = color;
        entry->fTagDescription = std::move(description);
    }
}

std::u16string TTagSettings::TagDescriptionForColor(TAlphaColor aColor) const {
    uint8_t red = 0, green = 0, blue = 0;
    SplitArgbRGB(aColor, red, green, blue);
    const char16_t* candidate = nullptr;
    for (const TNamedTagColor& name : kNamedTagColors) {
        int32_t dr = int32_t(red) - name.Red;
        int32_t dg = int32_t(green) - name.Green;
        int32_t db = int32_t(blue) - name.Blue;
        if (dr * dr + dg * dg + db * db <= kColorNameDistanceSquared) {
            candidate = name.Name;
        }
    }
    if (candidate) {
        return candidate;
    }
    return u"Tag " + IntToStr(Count() - 1);
}

bool FindGlyphsColorIndex(TAlphaColor aColor, int32_t& aIndex) {
    for (size_t i = 0; i < kGlyphsFormatTagDefinitions.size(); ++i) {
        if (kGlyphsFormatTagDefinitions[i].Color == aColor) {
            aIndex = static_cast<int32_t>(i);
            return true;
        }
    }
    aIndex = -1;
    return false;
}

// ---------------------------------------------------------------------------------------------------
// TTagObject

TTagObject::TTagObject(TTagSettings* aTags) : fTags(aTags) {}

void TTagObject::DoChange() {
    if (fOnChange) {
        fOnChange(this);
    }
}

void TTagObject::SetTagType(TTagType value) {
    if (fTagType != value) {
        fTagType = value;
        DoChange();
    }
}

void TTagObject::SetTagData(uint32_t value) {
    if (fTagData != value) {
        fTagData = value;
        DoChange();
    }
}

TAlphaColor TTagObject::TagColor() const {
    switch (fTagType) {
    case TTagType::ttCustom:
        return fTagData;
    case TTagType::ttIndex:
        // The data is the entry index; one beyond the signed range is no valid index either.
        if (fTags && fTagData <= static_cast<uint32_t>(INT32_MAX)) {
            return fTags->TagColor(static_cast<int32_t>(fTagData));
        }
        return 0;
    default:
        return 0;
    }
}

void TTagObject::SetTagColor(TAlphaColor value) {
    SetTagType(TTagType::ttCustom);
    SetTagData(value);
}

int32_t TTagObject::TagIndex() const {
    return fTagType == TTagType::ttIndex ? static_cast<int32_t>(fTagData) : -1;
}

void TTagObject::SetTagIndex(int32_t value) {
    if (value < 0) {
        SetTagType(TTagType::ttNone);
        return;
    }
    SetTagType(TTagType::ttIndex);
    SetTagData(static_cast<uint32_t>(value));
}

bool TTagObject::Available() const {
    return fTagType != TTagType::ttNone && TagColor() != 0;
}

void TTagObject::Assign(const TTagObject& aSource) {
    if (fTagType == aSource.fTagType && fTagData == aSource.fTagData) {
        return;
    }
    fTagType = aSource.fTagType;
    fTagData = aSource.fTagData;
    DoChange();
}

bool TTagObject::EqualsEx(const TTagObject& aTagObject) const {
    if (fTagType != aTagObject.fTagType) {
        return false;
    }
    switch (fTagType) {
    case TTagType::ttNone:
        return true;
    case TTagType::ttIndex:
        return fTagData == aTagObject.fTagData;
    default:
        return false;
    }
}

void TTagObject::SaveToStream(TStream& aStream) const {
    StreamWriteWord(aStream, static_cast<uint16_t>(fTagType));
    StreamWriteLongWord(aStream, fTagData);
}

void TTagObject::LoadFromStream(TStream& aStream) {
    uint16_t ordinal = StreamReadWord(aStream);
    uint32_t data = StreamReadLongWord(aStream);
    TTagType type = TTagType::ttNone;
    TryOrdinalToEnum(ordinal, type);
    SetTagType(type);
    SetTagData(data);
}

void TTagObject::SaveToUniversalStream(TStream& aStream) const {
    StreamWriteWord(aStream, static_cast<uint16_t>(fTagType));
    StreamWriteLongWord(aStream, fTagType == TTagType::ttIndex ? TagColor() : fTagData);
}

void TTagObject::LoadFromUniversalStream(TStream& aStream) {
    TTagObject read(nullptr);
    read.LoadFromStream(aStream);
    if (read.TagType() != TTagType::ttIndex) {
        Assign(read);
    } else if (fTags != nullptr) {
        SetTagIndex(fTags->ForceColor(read.TagData()));
    } else {
        SetTagColor(read.TagData());
    }
}

} // namespace qm
