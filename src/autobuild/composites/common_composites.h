#pragma once
// Composite recipes: which glyphs a composite glyph is made of (a base, the marks on it, and optionally
// how each member is placed and which metrics the result takes).
//
// Two process-wide recipe sets exist, each created on first use: TCommonComposites, read from the
// composites data file "CompositeData.xml" in the data folder "Composites", and TAnchorComposites, built
// from the Unicode character data (the decompositions of Latin and Cyrillic letters with one combining
// mark of U+0300-U+036F, recursively, with the substitutions of dotless and comma-like marks that fonts
// draw) and read by the glyph composer. Both are only read once built.

#include "foundation/base_object.h"
#include "foundation/integer_list.h"
#include "foundation/singleton.h"
#include "rtl/lists.h"
#include "rtl/string_list.h"

#include <cstdint>
#include <string>

namespace qm {

class TCommonCompositesInstance;
class TXmlNode;

enum class TAlignmentPosition : uint8_t {
    apNone,
    apLeft,
    apRight,
    apCenter,
    apTop,
    apBottom,
    apMiddle,
    apBaseLine,
    apxHeight,
    apCapHeight,
    apWinAscent,
    apWinDescent,
    apTypoAscender,
    apTypoDescender
};
// aotPercentage holds a fraction (the file's percent / 100); aotValue is in units of a 2048-unit em,
// aotEm in ems.
enum class TAlignmentOffsetType : uint8_t { aotNone, aotValue, aotPercentage, aotEm };
enum class TAlignmentMemberType : uint8_t { amtNone, amtCompositeGlyphMember };

// One member of a recipe: the code points and glyph names that can supply it, in order of preference.
class TCommonCompositeMember {
public:
    TCommonCompositeMember() = default;
    TCommonCompositeMember(const TCommonCompositeMember&) = delete;
    TCommonCompositeMember& operator=(const TCommonCompositeMember&) = delete;

    static std::u16string GetName() { return u"Member"; }

    // The first glyph mapping; -1 without one.
    int32_t FirstCodePoint() const;
    // The list's index error outside the range.
    int32_t GetGlyphMappings(int32_t aIndex) const { return fCodePoints.Items(aIndex); }
    int32_t GlyphMappingCount() const { return fCodePoints.Count(); }
    const TStringList& GlyphNames() const { return fGlyphNames; }
    // FirstCodePoint, else the glyph-name list's code point of the first glyph name (before its first
    // ".") that has one; -1 when none. Computed once.
    int32_t MasterCodePoint();
    bool AutoPos() const;
    bool NextPos() const;

    bool UseMetrics() const { return FUseMetrics; }
    void SetUseMetrics(bool aValue) { FUseMetrics = aValue; }
    double XScale() const { return FXScale; }
    void SetXScale(double aValue) { FXScale = aValue; }
    double YScale() const { return FYScale; }
    void SetYScale(double aValue) { FYScale = aValue; }
    int16_t XPos() const { return FXPos; }
    void SetXPos(int16_t aValue) { FXPos = aValue; }
    int16_t YPos() const { return FYPos; }
    void SetYPos(int16_t aValue) { FYPos = aValue; }
    int32_t GlyphIndex() const { return fGlyphIndex; }
    void SetGlyphIndex(int32_t aValue) { fGlyphIndex = aValue; }
    int32_t CodePointWhere() const { return fCodePoint; }
    void SetCodePointWhere(int32_t aValue) { fCodePoint = aValue; }
    bool InheritRSB() const { return FInheritRSB; }
    bool InheritLSB() const { return FInheritLSB; }
    const std::u16string& ObjectId() const { return FObjectId; }
    const std::u16string& Pos() const { return FPos; }
    bool TreatAsLowercase() const { return FTreatAsLowercase; }
    bool TreatAsUppercase() const { return FTreatAsUppercase; }
    const std::u16string& Base() const { return FBase; }

    // Filled by the data-file reader and by the decomposition set.
    TIntegerList fCodePoints;
    TStringList fGlyphNames;
    bool FUseMetrics = false;
    double FXScale = 1;
    double FYScale = 1;
    int16_t FXPos = 0;
    int16_t FYPos = 0;
    int32_t fGlyphIndex = 0;
    int32_t fCodePoint = 0;
    bool FInheritRSB = false;
    bool FInheritLSB = false;
    std::u16string FObjectId;
    std::u16string FPos;
    bool FTreatAsLowercase = false;
    bool FTreatAsUppercase = false;
    std::u16string FBase;

private:
    int32_t fMasterCodePoint = -2;
};

// An alignment rule: the Source point of one member goes onto the Dest point of another, plus an offset.
class TCommonCompositeAlign {
public:
    TCommonCompositeAlign() = default;
    TCommonCompositeAlign(const TCommonCompositeAlign&) = delete;
    TCommonCompositeAlign& operator=(const TCommonCompositeAlign&) = delete;
    virtual ~TCommonCompositeAlign() = default;

    // The element name of the rule's class; the base class has none (EAbstractError).
    virtual std::u16string GetName() const;

    double SourceOffset() const { return FSourceOffset; }
    TAlignmentMemberType SourceMemberType() const { return FSourceMemberType; }
    TAlignmentOffsetType SourceOffsetType() const { return FSourceOffsetType; }
    TAlignmentPosition SourcePosition() const { return FSourcePosition; }
    const std::u16string& SourceMember() const { return FSourceMember; }
    double DestOffset() const { return FDestOffset; }
    TAlignmentMemberType DestMemberType() const { return FDestMemberType; }
    TAlignmentOffsetType DestOffsetType() const { return FDestOffsetType; }
    TAlignmentPosition DestPosition() const { return FDestPosition; }
    const std::u16string& DestMember() const { return FDestMember; }

    double FSourceOffset = 0;
    TAlignmentMemberType FSourceMemberType = TAlignmentMemberType::amtNone;
    TAlignmentOffsetType FSourceOffsetType = TAlignmentOffsetType::aotNone;
    TAlignmentPosition FSourcePosition = TAlignmentPosition::apNone;
    std::u16string FSourceMember;
    double FDestOffset = 0;
    TAlignmentMemberType FDestMemberType = TAlignmentMemberType::amtNone;
    TAlignmentOffsetType FDestOffsetType = TAlignmentOffsetType::aotNone;
    TAlignmentPosition FDestPosition = TAlignmentPosition::apNone;
    std::u16string FDestMember;
};

class TCommonCompositeAlignHorizontal : public TCommonCompositeAlign {
public:
    std::u16string GetName() const override { return u"AlignHorizontal"; }
};

class TCommonCompositeAlignVertical : public TCommonCompositeAlign {
public:
    std::u16string GetName() const override { return u"AlignVertical"; }
};

// One recipe; the first member is the base.
class TCommonComposite {
public:
    explicit TCommonComposite(TCommonCompositesInstance* aParent) : fParent(aParent) {}
    TCommonComposite(const TCommonComposite&) = delete;
    TCommonComposite& operator=(const TCommonComposite&) = delete;

    static std::u16string GetName() { return u"Composite"; }

    TCommonCompositesInstance* Parent() const { return fParent; }
    int32_t Count() const { return TheCommonCompositeMemberList.Count(); }
    TCommonCompositeMember* Get(int32_t aIndex) const { return TheCommonCompositeMemberList.Items(aIndex); }
    int32_t AlignmentCount() const { return TheCommonCompositeAlignmentList.Count(); }
    TCommonCompositeAlign* GetAlignmentItem(int32_t aIndex) const {
        return TheCommonCompositeAlignmentList.Items(aIndex);
    }
    void Add(std::unique_ptr<TCommonCompositeMember> aMember);
    void AddAlignment(std::unique_ptr<TCommonCompositeAlign> aAlign);
    void Remove(TCommonCompositeMember* aMember);
    // Frees the members; the alignment rules stay.
    void Clear() { TheCommonCompositeMemberList.Clear(); }
    // The last member whose id equals the trimmed id, ignoring case; -1 when none (or the id is empty).
    int32_t GetMemberCompositeGlyphMemberIndex(const std::u16string& MemberId) const;
    // Appends the members for the base (its own decomposition first, recursively) and then the mark.
    void AddMembersFromUnicodeMapping(int32_t vCodePointBase, int32_t vCodePointMark);
    // A readable name of the result glyph, for comments.
    std::u16string FriendlyName() const;

    int32_t CodePoint() const { return fCodePoint; }
    void SetCodePoint(int32_t aValue) { fCodePoint = aValue; }
    const std::u16string& GlyphName() const { return fGlyphName; }
    void SetGlyphName(const std::u16string& aValue) { fGlyphName = aValue; }
    int32_t InheritLSB() const { return FInheritLSB; }
    int32_t InheritRSB() const { return FInheritRSB; }
    int32_t InheritSB() const { return FInheritSB; }
    int32_t InheritAW() const { return FInheritAW; }
    int32_t LSB() const { return FLSB; }
    int32_t RSB() const { return FRSB; }
    int32_t SB() const { return FSB; }
    int32_t AdvanceWidth() const { return FAdvanceWidth; }
    bool SetLSB() const { return FSetLSB; }
    bool SetRSB() const { return FSetRSB; }
    bool SetAdvanceWidth() const { return FSetAdvanceWidth; }
    bool SetSB() const { return FSetSB; }
    bool SwapSB() const { return FSwapSB; }
    const std::u16string& InheritFromGlyphRSB() const { return FInheritFromGlyphRSB; }
    const std::u16string& InheritFromGlyphSB() const { return FInheritFromGlyphSB; }
    const std::u16string& InheritFromGlyphLSB() const { return FInheritFromGlyphLSB; }
    const std::u16string& InheritFromGlyphAW() const { return FInheritFromGlyphAW; }

    TCommonCompositesInstance* fParent;
    TObjectList<TCommonCompositeMember> TheCommonCompositeMemberList;
    TObjectList<TCommonCompositeAlign> TheCommonCompositeAlignmentList;
    int32_t fCodePoint = -1;
    std::u16string fGlyphName;
    int32_t FInheritLSB = -1;
    int32_t FInheritRSB = -1;
    int32_t FInheritSB = -1;
    int32_t FInheritAW = -1;
    int32_t FLSB = 0;
    int32_t FRSB = 0;
    int32_t FSB = 0;
    int32_t FAdvanceWidth = 0;
    bool FSetLSB = false;
    bool FSetRSB = false;
    bool FSetAdvanceWidth = false;
    bool FSetSB = false;
    bool FSwapSB = false;
    std::u16string FInheritFromGlyphRSB;
    std::u16string FInheritFromGlyphSB;
    std::u16string FInheritFromGlyphLSB;
    std::u16string FInheritFromGlyphAW;
};

// The order of the decomposition set: recipes with a code point first, by code point; then named ones
// by the suffix after the first ".", then by the trimmed base before it.
int CompareRecipes(TCommonComposite* const& aLeft, TCommonComposite* const& aRight);

// A recipe set, in set order.
class TCommonCompositesInstance : public TObjectEx {
    QM_CLASS(TCommonCompositesInstance, TObjectEx, .LogTagName = u"TCommonCompositesInstance")
public:
    TCommonCompositesInstance() = default;
    TCommonCompositesInstance(const TCommonCompositesInstance&) = delete;
    TCommonCompositesInstance& operator=(const TCommonCompositesInstance&) = delete;

    int32_t Count() const { return TheCommonCompositesList.Count(); }
    TCommonComposite* Get(int32_t aIndex) const { return TheCommonCompositesList.Items(aIndex); }
    void Add(std::unique_ptr<TCommonComposite> aComposite);
    void Remove(TCommonComposite* aComposite);
    void Clear() { TheCommonCompositesList.Clear(); }
    // The last recipe of that code point; nullptr for a negative code point or when none has it.
    TCommonComposite* GetByGlyphCodePoint(int32_t aCodePoint) const;
    // The last recipe of exactly that name; nullptr for an empty name or when none has it.
    TCommonComposite* GetByGlyphName(const std::u16string& aGlyphName) const;

    // Appends the recipes of a composites data file (the set is not cleared first). Raises the file
    // error for a file that cannot be read or is no XML, and stops at the first malformed element with
    // its error; the recipes read before it stay. After a failure LastErrorLocation is the file, line
    // and column of the element the reading stopped at.
    void LoadFromFile(const std::u16string& Filename);
    const std::u16string& LastErrorLocation() const { return fLastErrorLocation; }
    // LoadFromFile with its errors swallowed but logged with their file, line and column; returns the
    // logged text, empty when the file was read whole.
    std::u16string LoadDataFile(const std::u16string& Filename);

    TObjectList<TCommonComposite> TheCommonCompositesList;

private:
    friend class TCompositeDataReader;
    std::u16string fLastErrorLocation;
};

// The data-file set.
class TCommonCompositesInstance1 : public TCommonCompositesInstance {
public:
    // Reads "CompositeData.xml" of the data folder "Composites" when one is found; errors are logged.
    TCommonCompositesInstance1();
};

// The decomposition set, built from the Unicode character data of the moment.
class TCommonCompositesInstance2 : public TCommonCompositesInstance {
public:
    TCommonCompositesInstance2();
    void AddUnicodeDecompositions();
    void AddExtraDecompositions();
    void SortRecipes();

private:
    void AddRecipe(int32_t aCodePoint, const char16_t* aGlyphName, int32_t aBase, int32_t aMark);
};

class TCommonComposites;
using TCommonCompositesSingleton = TSingleton<TCommonCompositesInstance1, TCommonComposites>;
class TCommonComposites : public TCommonCompositesSingleton {
    QM_CLASS(TCommonComposites, TCommonCompositesSingleton)
};

class TAnchorComposites;
using TAnchorCompositesSingleton = TSingleton<TCommonCompositesInstance2, TAnchorComposites>;
class TAnchorComposites : public TAnchorCompositesSingleton {
    QM_CLASS(TAnchorComposites, TAnchorCompositesSingleton)
};

} // namespace qm
