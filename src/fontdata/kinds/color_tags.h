#pragma once
// Colour tags of glyphs and layers.
//
// A font keeps its list of available tags (TTagSettings, saved in the project file); every tagged object
// owns a TTagObject that refers to an entry of that list by index or carries a colour of its own. Colours
// are ARGB (TAlphaColor). New tags added for a colour get a description from a small table of colour
// names, or "Tag <index>" when no name is near enough.
//
// Project records (little-endian):
//   TTagSettings  int32 version (1), int32 count, per entry uint32 ARGB colour and a counted UTF-16 string
//   TTagObject    uint16 tag type (ordinal of TTagType), uint32 data (the universal form: an index tag's
//                 data is its colour)

#include "fontdata/kinds/color_tag_type.h"
#include "foundation/base_object.h"
#include "foundation/colors.h"
#include "rtl/lists.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

class TStream;
class TTagSettings;

// Fired with the settings object after Assign.
using TOnTagSettingsChanged = std::function<void(TTagSettings* aSettings)>;
// Fired with the tag object whenever its type or data changes.
using TTagObjectNotifyEvent = std::function<void(TObjectEx* aSender)>;

// One available tag of a font.
class TTagEntry : public TObjectEx {
    QM_CLASS(TTagEntry, TObjectEx, .LogTagName = u"TTagEntry")
public:
    TAlphaColor fTagColor = 0;
    std::u16string fTagDescription;
    // The entry's position as RebuildIds last set it; -1 before.
    int32_t fItemIndex = -1;

    // The index (0 to 4) of the default tag of the same colour (the last such), -1 when none has it.
    int32_t DefaultIndex() const;
};

// The tags of one font, in order; owns its entries.
class TTagSettings : public TObjectList<TTagEntry> {
public:
    // Holds the five default tags.
    TTagSettings();

    TOnTagSettingsChanged fOnChange;

    TTagEntry* Entries(int32_t index) const { return Items(index); }

    // The five default tags ("Important", "Incomplete", "Completed", "Review", "Workspace").
    void Reset();
    // The twelve colour labels of the .glyphs source format.
    void InitGlyphs();
    TTagEntry* AddTag();
    // The index of the first entry of exactly that colour; else a new entry with that colour and a
    // description from TagDescriptionForColor, and its index.
    int32_t ForceColor(TAlphaColor aColor);
    bool ValidIndex(int32_t aTagIndex) const { return aTagIndex >= 0 && aTagIndex < Count(); }
    // 0 for an index outside the list.
    TAlphaColor TagColor(int32_t aTagIndex) const;
    void RebuildIds();
    // Copies colour and description of every entry, then fires fOnChange.
    void Assign(const TTagSettings& aSettings);

    void SaveToStream(TStream& aStream) const;
    // Clears first; a version other than 1 leaves the list empty and reads nothing more. Raises
    // EReadError when the stream ends inside the record or its count exceeds what the stream holds.
    void LoadFromStream(TStream& aStream);

    // The name of the last colour name within distance 32 (red-green-blue space, alpha ignored) of the
    // colour; else "Tag " and the index of the last entry (the one just added for the colour).
    std::u16string TagDescriptionForColor(TAlphaColor aColor) const;
};

// The index 0 to 11 of the .glyphs colour label of exactly that colour and True, or -1 and False.
bool FindGlyphsColorIndex(TAlphaColor aColor, int32_t& aIndex);

// The tag of one glyph or layer.
class TTagObject : public TObjectEx {
    QM_CLASS(TTagObject, TObjectEx, .LogTagName = u"TTagObject")
public:
    // aTags: the font's tag list, not owned; may be null (an index tag then reads colour 0).
    explicit TTagObject(TTagSettings* aTags);

    TTagObjectNotifyEvent fOnChange;

    TTagSettings* Tags() const { return fTags; }
    TTagType TagType() const { return fTagType; }
    void SetTagType(TTagType value);
    // The ARGB colour of a custom tag, the entry index of an index tag.
    uint32_t TagData() const { return fTagData; }
    void SetTagData(uint32_t value);

    // The own colour, the colour of the referenced entry (0 when out of range) or 0 without a tag.
    TAlphaColor TagColor() const;
    // Makes the tag a custom tag of that colour.
    void SetTagColor(TAlphaColor value);
    // The entry index of an index tag, else -1.
    int32_t TagIndex() const;
    // A negative index removes the tag (the data stays); else the tag refers to that entry.
    void SetTagIndex(int32_t value);
    bool Available() const;

    // Copies type and data; fires once, and only when something changes.
    void Assign(const TTagObject& aSource);
    // Both without a tag, or both referring to the same entry; custom colours never compare equal.
    bool EqualsEx(const TTagObject& aTagObject) const;

    void SaveToStream(TStream& aStream) const;
    // A stored type beyond ttIndex loads as ttNone. Goes through SetTagType and SetTagData.
    void LoadFromStream(TStream& aStream);
    // The clipboard form, between fonts whose tag lists differ: the same two fields, but an index tag
    // carries the colour of its entry instead of the index, so that it can be found by colour in the
    // receiving font.
    void SaveToUniversalStream(TStream& aStream) const;
    // An index tag refers to the entry of its colour in this object's tag list (ForceColor: the first
    // one, or a new entry); without a tag list it becomes a custom tag of that colour. Any other tag is
    // taken as stored.
    void LoadFromUniversalStream(TStream& aStream);

private:
    void DoChange();

    TTagSettings* fTags;
    TTagType fTagType = TTagType::ttNone;
    uint32_t fTagData = 0;
};

} // namespace qm
