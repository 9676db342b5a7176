#pragma once
// Combined property values: one value for several selected items at once.
//
// A property panel shows, for each field, the common value of the selected glyphs, masters, instances,
// axes or axis values, or a mixed marker when they differ. The caller initialises a record, feeds it
// every selected item's value with Add, and hands it to the panel; when the user edits a field, Equals
// and IgnoreUpdate tell whether the edit changes anything.
//
// The basic rule of Add: the first value gives cpSingle; further values give cpSame while they equal
// the stored one (exact comparison: doubles by plain inequality, Fixed by both halves, strings case-
// sensitively); the first different value gives cpMultiple and resets the stored value to zero, False
// or empty, and nothing changes after that.
//
// All records are plain values; a default-constructed record is in its Init state.

#include "fontdata/kinds/color_tag_type.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TSingleNameList;
class TTagObject;

enum class TCombinedProperty : uint8_t { cpNone, cpSingle, cpSame, cpMultiple };

struct TCombinedString {
    TCombinedProperty fCombined = TCombinedProperty::cpNone;
    std::u16string fValue;

    void Init();
    void Add(std::u16string_view aValue);
    bool Equals(std::u16string_view aValue) const;
    bool Equals(const TCombinedString& aOther) const;
    // An untouched mixed field (empty text) or the common value: the edit changes nothing.
    bool IgnoreUpdate(std::u16string_view aValue) const;
};

struct TCombinedInteger {
    TCombinedProperty fCombined = TCombinedProperty::cpNone;
    int32_t fValue = 0;

    void Init();
    void Add(int32_t aValue);
    bool Equals(int32_t aValue) const;
    bool Equals(const TCombinedInteger& aOther) const;
};

struct TCombinedDouble {
    TCombinedProperty fCombined = TCombinedProperty::cpNone;
    double fValue = 0;

    void Init();
    // Compares exactly.
    void Add(double aValue);
    // Compares within the fine tolerance (1e-7).
    bool Equals(double aValue) const;
};

struct TCombinedBoolean {
    TCombinedProperty fCombined = TCombinedProperty::cpNone;
    bool fValue = false;

    void Init();
    void Add(bool aValue);
    bool Equals(bool aValue) const;
};

struct TCombinedFixed {
    TCombinedProperty fCombined = TCombinedProperty::cpNone;
    TFixedRec fValue;

    void Init();
    void Add(const TFixedRec& aValue);
    bool Equals(const TFixedRec& aValue) const;
};

// The default name of several name lists, and the most localised strings any of them had.
struct TCombinedName {
    TCombinedProperty fCombined = TCombinedProperty::cpNone;
    bool fHasDefault = false;
    std::u16string fValue;
    int32_t fNonDefaultCount = 0;

    void Init();
    // A list with localised strings after the first makes the combination mixed.
    void Add(const TSingleNameList& aNames);
    bool Equals(std::u16string_view aValue) const;
    bool IgnoreUpdate(std::u16string_view aValue) const;
};

struct TCombinedTag {
    TCombinedProperty fTag = TCombinedProperty::cpNone;
    TTagType fTagType = TTagType::ttNone;
    // Opaque black until a tag is added.
    uint32_t fTagColor = 0xFF000000u;
    int32_t fTagIndex = -1;

    void Init();
    // A differing tag makes the type ttNone; colour and index keep the earlier values.
    void Add(const TTagObject& aTag);
};

// The ten PANOSE bytes, in their OS/2 order.
struct TCombinedPanose {
    TCombinedProperty fCombined = TCombinedProperty::cpNone;
    TCombinedInteger fFamilyType;
    TCombinedInteger fSerifStyle;
    TCombinedInteger fWeight;
    TCombinedInteger fProportion;
    TCombinedInteger fContrast;
    TCombinedInteger fStrokeVariation;
    TCombinedInteger fArmStyle;
    TCombinedInteger fLetterform;
    TCombinedInteger fMidline;
    TCombinedInteger fXHeight;

    void Init();
    // The outer state goes from cpNone straight to cpSame; every field gets its own Add.
    void Add(const TPanose& aPanose);
    // The outer state is cpSame and every field holds its byte.
    bool Equals(const TPanose& aPanose) const;
    bool Equals(const TCombinedPanose& aOther) const;
};

struct TCombinedPair {
    TCombinedProperty fCombined = TCombinedProperty::cpNone;
    TCombinedInteger fMain;
    TCombinedInteger fSub;

    void Init();
    void Add(int32_t aMain, int32_t aSub);
    bool Equals(int32_t aMain, int32_t aSub) const;
    // This record's outer state is cpSame and both parts equal the other's; the other's outer state
    // is not compared.
    bool Equals(const TCombinedPair& aOther) const;
};

// A metric's expression text (or its value as text) with its integer value.
struct TCombinedPairStringInteger {
    TCombinedProperty fCombined = TCombinedProperty::cpNone;
    TCombinedString fValStr;
    TCombinedInteger fValInt;

    void Init();
    void Add(std::u16string_view aValStr, int32_t aValInt);
    // The string part only.
    bool Equals(std::u16string_view aValStr) const;
    bool Equals(std::u16string_view aValStr, int32_t aValInt) const;
    bool Equals(const TCombinedPairStringInteger& aOther) const;
};

// One entry per design axis.
using TAxesLocation = std::vector<TCombinedDouble>;

struct TCombinedGlyphProperties {
    TCombinedBoolean fInterpolated;
    TCombinedProperty fCombinedOTType = TCombinedProperty::cpNone;
    TGlyphOpenTypeType fOTType = TGlyphOpenTypeType::gotUnassigned;
    TCombinedTag fTagGlyph;
    TCombinedTag fTagLayer;
    // The ligature component count.
    TCombinedInteger fOTComp;
    TCombinedString fNote;
    TCombinedPairStringInteger fLSB;
    TCombinedPairStringInteger fRSB;
    TCombinedPairStringInteger fAW;
    TCombinedPairStringInteger fTSB;
    TCombinedPairStringInteger fBSB;
    TCombinedPairStringInteger fAH;

    void Init();
    // Goes from cpNone straight to cpSame; a different value in cpSame gives cpMultiple and
    // gotUnassigned.
    void AddOTType(TGlyphOpenTypeType aType);
    void AddTagGlyph(const TTagObject& aTag) { fTagGlyph.Add(aTag); }
    void AddTagLayer(const TTagObject& aTag) { fTagLayer.Add(aTag); }
};

struct TCombinedMasterProperties {
    TCombinedBoolean fInterpolated;
    TCombinedString fName;
    TCombinedBoolean fIncludeMetrics;
    TAxesLocation fAxesLocation;
    TCombinedInteger fTypoAscender;
    TCombinedInteger fTypoDescender;
    TCombinedInteger fTypoLineGap;
    TCombinedInteger fWinAscent;
    TCombinedInteger fWinDescent;
    TCombinedInteger fVertTypoAscender;
    TCombinedInteger fVertTypoDescender;
    TCombinedInteger fVertTypoLineGap;
    TCombinedInteger fCapHeight;
    TCombinedInteger fxHeight;
    TCombinedDouble fCaretSlope;
    TCombinedInteger fCaretOffset;
    TCombinedDouble fVertCaretSlope;
    TCombinedInteger fVertCaretOffset;
    TCombinedInteger fSubscriptXSize;
    TCombinedInteger fSubscriptYSize;
    TCombinedInteger fSubscriptXOffset;
    TCombinedInteger fSubscriptYOffset;
    TCombinedInteger fSuperscriptXSize;
    TCombinedInteger fSuperscriptYSize;
    TCombinedInteger fSuperscriptXOffset;
    TCombinedInteger fSuperscriptYOffset;
    TCombinedInteger fStrikeoutSize;
    TCombinedInteger fStrikeoutPosition;
    TCombinedInteger fUnderlineThickness;
    TCombinedInteger fUnderlinePosition;
    TCombinedInteger fGaspRange0;
    TCombinedInteger fGaspRange1;
    TCombinedInteger fGaspRange2;
    TCombinedInteger fGaspRange3;
    TCombinedInteger fGaspRange4;
    TCombinedInteger fGaspRange5;
    TCombinedInteger fGaspRange6;
    TCombinedInteger fGaspRange7;
    TCombinedInteger fGaspRange8;
    TCombinedInteger fGaspRange9;
    TCombinedInteger fAscender;
    TCombinedInteger fDescender;
    TCombinedInteger fLineGap;
    TCombinedDouble fItalicAngle;
    TCombinedString fNote;

    // aUsedAxes initialised axis entries (none for a count of 0 or less).
    void Init(int32_t aUsedAxes);
    // Lengthens the axes to aIndex + 1 entries when needed, then adds the value to entry aIndex.
    // Raises EArgumentOutOfRangeException for a negative index.
    void AddAxisValue(int32_t aIndex, double aValue);
};

struct TCombinedInstanceProperties {
    TCombinedBoolean fInclude;
    TAxesLocation fAxesLocation;
    TCombinedName fName;
    TCombinedName fNamePostscript;
    TCombinedName fNameTypographicFamily;
    TCombinedName fNameTypographicSubfamily;
    TCombinedName fNameFontFamily;
    TCombinedName fNameFontSubfamily;
    TCombinedName fNameUniqueFontID;
    TCombinedName fNameFullFontName;
    TCombinedName fNameVersion;
    TCombinedName fNameWWSFamily;
    TCombinedName fNameWWSSubfamily;
    TCombinedName fNamePostScriptCIDFindfontName;
    TCombinedName fNameCompatibleFull;
    TCombinedInteger fWeightClass;
    TCombinedInteger fWidthClass;
    TCombinedPanose fPanose;
    // Class and subclass.
    TCombinedPair fFamilyClass;

    void Init(int32_t aUsedAxes);
    void AddAxisValue(int32_t aIndex, double aValue);
};

struct TCombinedAxisProperties {
    TCombinedString fTag;
    TCombinedName fName;
    TCombinedInteger fOrdering;
    TCombinedBoolean fAxisUse;
    TCombinedBoolean fAxisHidden;
    TCombinedBoolean fAxisDiscrete;
    TCombinedString fAxisMappings;

    void Init();
};

struct TCombinedAxisValueProperties {
    TCombinedInteger fFormat;
    TCombinedName fName;
    TCombinedInteger fAxisIndex;
    TCombinedFixed fValueMin;
    TCombinedDouble fValueDefault;
    TCombinedFixed fValueMax;
    TCombinedDouble fValueLinked;
    TCombinedBoolean fElidable;
    TCombinedBoolean fOlderSiblingFont;

    void Init();
};

} // namespace qm
