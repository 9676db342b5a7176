#pragma once
// What the glyph grid of the font overview shows: a result set, the ordered rows that executing one
// category produces (ui/overview/categories.h). A row stands for one glyph or one character of the font
// and answers what the grid, its grouping, sorting, painting and hints ask of it. Rows compute every
// value on demand from the glyph; they hold raw references to the font's glyphs and characters, so a
// result set is discarded before the glyphs it shows are freed (the overview executes its category
// again after every change of the font).

#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm {

class TBaseLayer;
class TCharacterContainer;
class TGlyphContainer;
class TResultSet;
enum class TGlyphType : uint8_t;
enum class TTagType : uint8_t;

// The group captions of a result set, each with its group id.
class TResultSetGroups : public TObjectEx {
    QM_CLASS(TResultSetGroups, TObjectEx)
public:
    // Appends a caption for the group id; duplicates are not checked.
    void Add(int32_t aIndex, const std::u16string& aCaption);
    // The caption of the first entry of that id; empty when there is none.
    std::u16string GetGroupCaption(int32_t aIndex) const;
    std::u16string Captions(int32_t aIndex) const { return GetGroupCaption(aIndex); }
    int32_t Count() const { return static_cast<int32_t>(fGroups.size()); }
    bool HasGrouping() const { return Count() > 0; }
    void SetName(const std::u16string& aValue) { fName = aValue; }
    const std::u16string& Name() const { return fName; }

private:
    std::vector<std::pair<std::u16string, int32_t>> fGroups;
    std::u16string fName;
};

// The data a row reads its values from: one glyph, and for a character row the character.
class TAbstractRowData : public TObjectEx {
    QM_CLASS(TAbstractRowData, TObjectEx)
public:
    explicit TAbstractRowData(TGlyphContainer* aGlyphContainer) : fGlyphContainer(aGlyphContainer) {}

    // Each raises "Implement me in ancestor" in this class.
    virtual bool GetMissingOutlines();
    virtual int32_t GetId() const;
    // -1 when none.
    virtual int32_t GetCodePoint() const;
    virtual std::u16string GetCodePointsAsString() const;
    virtual bool GetIsIncomplete();
    virtual TCharacterContainer* GetCharacterContainer() const;

    bool MissingOutlines() { return GetMissingOutlines(); }
    int32_t Id() const { return GetId(); }
    int32_t CodePoint() const { return GetCodePoint(); }
    std::u16string CodePointsAsString() const { return GetCodePointsAsString(); }
    bool IsIncomplete() { return GetIsIncomplete(); }
    TCharacterContainer* CharacterContainer() const { return GetCharacterContainer(); }

    TGlyphContainer* GlyphContainer() const { return fGlyphContainer; }
    int32_t GlyphIndex() const;
    TTagType GlyphTagType() const;
    // The tag index of an index tag, else -1.
    int32_t GlyphTagData() const;
    // The kind of the default master's outline; gtEmpty without a default master layer.
    TGlyphType MasterOutlineType() const;
    bool HasColor() const;
    // Of the default master layer, rounded, the side bearings along the slant; 0 without one.
    int32_t Width() const;
    int32_t LSB() const;
    int32_t RSB() const;
    const std::u16string& Name() const;
    // CodePoint as the character that shows it (aSymbol: the symbol font's U+F020 .. U+F07E).
    std::u16string CodePointsAsChar(bool aSymbol) const;
    // The grid's tooltip: "Glyph #%s - %s - %s" of the index, the kind of the glyph's layer at aLayer
    // (null: the default master) or "Interpolating"/"No Layers", and the name.
    std::u16string GetHint(const TBaseLayer* aLayer) const;

protected:
    TGlyphContainer* fGlyphContainer;
};

class TRowGlyphData : public TAbstractRowData {
    QM_CLASS(TRowGlyphData, TAbstractRowData)
public:
    using TAbstractRowData::TAbstractRowData;

    bool GetMissingOutlines() override;
    int32_t GetId() const override;
    int32_t GetCodePoint() const override;
    // The code points with ranges, or beyond kMaxCodePointsAsText the count and " code-points".
    std::u16string GetCodePointsAsString() const override;
    bool GetIsIncomplete() override;
    TCharacterContainer* GetCharacterContainer() const override { return nullptr; }

    // A glyph mapped to more code points shows their count: writing them out costs more than it tells.
    static constexpr int32_t kMaxCodePointsAsText = 2500;
};

// One colour layer of a glyph, as the glyph member list shows it.
class TRowColorGlyphData : public TRowGlyphData {
    QM_CLASS(TRowColorGlyphData, TRowGlyphData)
public:
    TRowColorGlyphData(TGlyphContainer* aGlyphContainer, int32_t aPaletteEntryIndex)
        : TRowGlyphData(aGlyphContainer), fPaletteEntryIndex(aPaletteEntryIndex) {}
    int32_t PaletteEntryIndex() const { return fPaletteEntryIndex; }

private:
    int32_t fPaletteEntryIndex;
};

// A character; the row's glyph is the glyph it maps to.
class TRowCharacterData : public TAbstractRowData {
    QM_CLASS(TRowCharacterData, TAbstractRowData)
public:
    explicit TRowCharacterData(TCharacterContainer* aCharacterContainer);

    bool GetMissingOutlines() override;
    int32_t GetId() const override;
    int32_t GetCodePoint() const override;
    std::u16string GetCodePointsAsString() const override;
    bool GetIsIncomplete() override;
    TCharacterContainer* GetCharacterContainer() const override { return fCharacterContainer; }

private:
    TCharacterContainer* fCharacterContainer;
};

class TRow : public TObjectEx {
    QM_CLASS(TRow, TObjectEx)
public:
    // Each appends the new row to aResultSet, which owns it when it owns its rows, and returns it.
    static TRow* Create(TResultSet& aResultSet, TCharacterContainer* aChar);
    static TRow* Create(TResultSet& aResultSet, TGlyphContainer* aGlyph);
    static TRow* Create(TResultSet& aResultSet, TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex);

    TRow(TResultSet* aResultSet, std::unique_ptr<TAbstractRowData> aRowData);

    TAbstractRowData* RowData() const { return fRowData.get(); }
    int32_t GroupId() const { return fGroupId; }
    void SetGroupId(int32_t aValue) { fGroupId = aValue; }
    // The caption of GroupId in the groups of the row's result set; empty when it has none.
    std::u16string GroupName() const;
    TResultSet* ResultSet() const { return fResultSet; }

    int32_t GlyphIndex() const { return fRowData->GlyphIndex(); }
    int32_t Id() const { return fRowData->Id(); }
    const std::u16string& Name() const { return fRowData->Name(); }
    int32_t Width() const { return fRowData->Width(); }
    int32_t LSB() const { return fRowData->LSB(); }
    int32_t RSB() const { return fRowData->RSB(); }

    int32_t fGroupId = 0;

private:
    TResultSet* fResultSet;
    std::unique_ptr<TAbstractRowData> fRowData;
};

class TResultSet : public TObjectEx, public TObjectList<TRow> {
    QM_CLASS(TResultSet, TObjectEx)
public:
    explicit TResultSet(bool aOwns);
    TResultSet(const TResultSet&) = delete;
    TResultSet& operator=(const TResultSet&) = delete;
    ~TResultSet() override;

    TResultSetGroups& Groups() const { return *fGroups; }
    const std::u16string& Caption() const { return fCaption; }
    void SetCaption(const std::u16string& aValue) { fCaption = aValue; }
    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }

private:
    std::unique_ptr<TResultSetGroups> fGroups;
    std::u16string fCaption;
};

// A view of the rows of another result set, which owns them and outlives the view.
class TVirtualResultSet : public TResultSet {
    QM_CLASS(TVirtualResultSet, TResultSet)
public:
    TVirtualResultSet() : TResultSet(false) {}
    // Every row of aResultSet, in order.
    static std::unique_ptr<TVirtualResultSet> CreateFrom(const TResultSet& aResultSet);
    // The list sort by GroupId ascending; rows of one group keep no guaranteed order.
    void SortByGroupId();
};

} // namespace qm
