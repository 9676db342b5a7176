#pragma once
// TKernListBoxView: the model behind the glyph pickers of the new-pair and new-single dialogs. A flat,
// sorted list of entries, each a glyph class of a layout feature set or a single glyph of the font,
// filtered by kind, by OpenType glyph type and by a case-sensitive name text. The pickers draw it with
// the list-box glyph painters and map a selection back to a class through it.

#include "rtl/lists.h"

#include <cstdint>
#include <string>

namespace qm {

class TFontContainer;
class TGlyphClass;
class TGlyphContainer;
class TOpenTypeFeatureSet;

// One entry: exactly one of the class and the glyph is set; neither is owned.
class TKernListBoxItem {
public:
    explicit TKernListBoxItem(TGlyphClass* aClass) : fClass(aClass) {}
    explicit TKernListBoxItem(TGlyphContainer* aGlyph) : fGlyph(aGlyph) {}

    TGlyphClass* GlyphClass() const { return fClass; }
    TGlyphContainer* Glyph() const { return fGlyph; }
    // The class's display name for a class entry, else the glyph's name.
    std::u16string Name() const;

private:
    TGlyphClass* fClass = nullptr;
    TGlyphContainer* fGlyph = nullptr;
};

// Which kinds of entry are listed.
enum class TFilterClassGlyph : uint8_t { fcgBoth, fcgClasses, fcgGlyphs };
// The OpenType glyph type in use that an entry (a class by its primary glyph) must have; fgtAll lists all.
enum class TFilterGlyphType : uint8_t { fgtAll, fgtUnassigned, fgtBase, fgtLigature, fgtMark, fgtComponent };

class TKernListBoxView : public TObjectList<TKernListBoxItem> {
public:
    // Clears the list and fills it anew: the classes that pass (class0 first when aAllowClass0), then
    // the glyphs that pass and are not already listed as a single-glyph class; then sorts: classes
    // before glyphs, classes by primary glyph index and then by glyph count descending, glyphs by index.
    void BuildFromKerningSet(TFontContainer& aFontContainer, TOpenTypeFeatureSet& aFeatureSet,
                             bool aAllowClass0, TFilterClassGlyph aFilterClassGlyph,
                             TFilterGlyphType aFilterGlyphType, const std::u16string& aFilter);
    // The first entry whose class is aClass or, for a single-glyph class, whose glyph is its primary
    // glyph; -1 when none.
    int32_t IndexOfClass(const TGlyphClass* aClass) const;
    // The entry whose class is aClass; nil when none.
    TKernListBoxItem* ItemByClass(const TGlyphClass* aClass) const;
};

} // namespace qm
