#pragma once
// The property-list tree of a .glyphs file: one TGlyphsItem per dictionary entry or list element, in
// file order, with typed readers of the textual values.
//
// A dictionary entry's item has the key; a list element's has none. A scalar stays text (a quoted one
// without its quotes, escapes decoded); a nested dictionary or list becomes the item's children. Each
// item remembers where its entry started (file, line, column) so that a missing key or a value that
// does not convert is reported at its place in the file.

#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "foundation/colors.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TGlyphsItem;
class TGlyphsToken;
class TVarCoordinates;
class TVariationAxes;
struct TPanose;

class TGlyphsItems : public TObjectList<TGlyphsItem> {
public:
    explicit TGlyphsItems(TGlyphsItem* aParent) : fParent(aParent) {}

    // The first item of the list with exactly this key; marks it found.
    bool Find(std::u16string_view aKey, TGlyphsItem*& aItem) const;
    // Find, or the key-not-found error naming the owning item and its place.
    TGlyphsItem* Needed(std::u16string_view aKey) const;
    std::u16string ValueAsText(std::u16string_view aKey) const;
    std::u16string ValueAsTextDef(std::u16string_view aKey, std::u16string_view aDefault) const;
    int32_t ValueAsInteger(std::u16string_view aKey) const;
    // A found item's malformed value still raises.
    int32_t ValueAsIntegerDef(std::u16string_view aKey, int32_t aDefault) const;
    TTag ValueAsTag(std::u16string_view aKey) const;
    // A missing key gives one value per axis (used or not): 100 for the first two, 0 for the others.
    void ValueAsCoordinates(std::u16string_view aKey, const TVariationAxes& aAxes,
                            TVarCoordinates& aCoordinates) const;

    TGlyphsItem* fParent;
};

class TGlyphsItem : public TObjectEx {
    QM_CLASS(TGlyphsItem, TObjectEx)

public:
    explicit TGlyphsItem(TGlyphsItems* aParent);
    ~TGlyphsItem() override;

    // A new last child with the key, placed at the token when one is given (else at this item's file).
    TGlyphsItem* AddChild(std::u16string_view aKey, const TGlyphsToken* aToken);
    void Clear();

    TGlyphsItems* Children() const { return &fChildren; }
    const std::u16string& Key() const { return fKey; }
    void SetKey(std::u16string_view aKey) { fKey.assign(aKey); }
    // Reading the value marks the item found.
    const std::u16string& Value() const {
        fFound = true;
        return fValue;
    }
    void SetValue(std::u16string_view aValue) { fValue.assign(aValue); }
    bool Found() const { return fFound; }

    // "(line, col) " of the entry's first token; empty for an item made without a token.
    std::u16string Debug() const;
    // Debug + " " + key + "-> " + value, after "[#] " once the item was found.
    std::u16string Info() const;
    // The keys from the root down, joined by " -> ".
    std::u16string Path() const;
    // Where the entry starts: "file, line l, column c" (the parts that are known).
    std::u16string Location() const;

    double KeyAsFloat() const;
    TTag KeyAsTag() const;
    int32_t ValueAsInteger() const;
    // 0 for an empty value.
    int32_t ValueAsIntegerDef() const;
    bool TryValueAsInteger(int32_t& aValue) const;
    double ValueAsFloat() const;
    bool TryValueAsFloat(double& aValue) const;
    // Hexadecimal digits without a prefix (00FF).
    uint32_t ValueAsHex() const;
    // True exactly for "1".
    bool ValueAsBoolean() const;
    TTag ValueAsTag() const;
    // The text between a leading "{" and a trailing "}", else empty.
    std::u16string ValueUncurled() const;
    // "yyyy-mm-dd hh:nn:ss" (the time and a trailing zone such as " +0000" may be left out) as seconds
    // since 1904-01-01 00:00; the zone is not applied.
    int64_t ValueAsDate() const;
    // Children (grey, alpha) or (red, green, blue, alpha), 0..255 each; any other count is opaque black.
    TAlphaColor ValueAsColor() const;
    // The children are bit numbers; numbers outside 0..31 are skipped.
    uint32_t ValueAsBits() const;
    // The first ten children as the PANOSE bytes; fewer than ten give all zero.
    TPanose AsPanose() const;
    // The children as one coordinate per used axis, 0 for the axes after the last child (Glyphs leaves
    // trailing zeros out); more children than axes give zeros and false.
    bool TryValueAsCoordinates(const TVariationAxes& aAxes, TVarCoordinates& aCoordinates) const;
    std::u16string ValueAsMetric(std::u16string_view aGlyphName, bool aFlag) const;

    // The file this entry was read from; set on the root and on the items that start a file of their own,
    // inherited by children.
    void SetFileName(const std::u16string* aFileName) { fFileName = aFileName; }
    const std::u16string* FileName() const { return fFileName; }
    // The place of the token that starts the entry (for items made without one, such as the root).
    void SetPosition(int32_t aLine, int32_t aCol) {
        fLine = aLine;
        fCol = aCol;
    }
    int32_t Line() const { return fLine; }
    int32_t Col() const { return fCol; }

private:
    // The conversion error with the item's key path and place added.
    [[noreturn]] void RaiseConvertError(std::u16string_view aMessage) const;

    TGlyphsItems* fParent;
    // Held in the item: most items are leaves, and a list of its own for each cost as much as the item.
    mutable TGlyphsItems fChildren;
    std::u16string fKey;
    std::u16string fValue;
    const std::u16string* fFileName = nullptr;
    int32_t fLine = 0;
    int32_t fCol = 0;
    mutable bool fFound = false;
};

} // namespace qm
