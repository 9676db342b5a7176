/*
 * Fills the picker list from a feature set's classes and the font's glyphs, and finds entries
 * again by class. BuildFromKerningSet runs two passes over one list: the first adds the classes
 * that pass the filters and remembers them in a set, the second adds glyphs and consults that set
 * so that a glyph does not show up twice. A final sort with CompareEntries gives the order on
 * screen. Entries hold plain pointers, so the list is usable only while the classes and glyphs it
 * was built from live.
 */
#include "ui/fonttools/kerning/kern_list_box_view.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"

#include <unordered_map>
#include <unordered_set>

namespace qm {

namespace {

bool PassesGlyphType(const TGlyphContainer& aGlyph, TFilterGlyphType aFilter) {
    switch (aFilter) {
    case TFilterGlyphType::fgtAll:
        return true;
    case TFilterGlyphType::fgtUnassigned:
        return aGlyph.OTTypeUsed() == TGlyphOpenTypeType::gotUnassigned;
    case TFilterGlyphType::fgtBase:
        return aGlyph.OTTypeUsed() == TGlyphOpenTypeType::gotBase;
    case TFilterGlyphType::fgtLigature:
        return aGlyph.OTTypeUsed() == TGlyphOpenTypeType::gotLigature;
    case TFilterGlyphType::fgtMark:
        return aGlyph.OTTypeUsed() == TGlyphOpenTypeType::gotMark;
    case TFilterGlyphType::fgtComponent:
        return aGlyph.OTTypeUsed() == TGlyphOpenTypeType::gotComponent;
    }
    // Reached only for a value outside the enumerators, which then lets nothing through.
    return false;
}

// An empty text passes every name. Otherwise the text may stand anywhere in the name: "ac" finds
// both "acute" and "macron", but not "Acute".
bool NameContains(const std::u16string& aName, const std::u16string& aFilter) {
    return aFilter.empty() || aName.find(aFilter) != std::u16string::npos;
}

bool ClassPasses(const TGlyphClass& aClass, bool aIsClass0, TFilterClassGlyph aFilterClassGlyph,
                 TFilterGlyphType aFilterGlyphType, const std::u16string& aFilter) {
    TGlyphContainer* primary = nullptr;
    // A class without a primary glyph is never listed: the type test below and the sort order both
    // rest on that glyph.
    if (!aClass.TryGetPrimaryGlyph(primary)) {
        return false;
    }
    // With fcgClasses a single-glyph class is left out; it appears as a class entry only when both
    // kinds are listed.
    if (aClass.IsSingleClass() && aFilterClassGlyph != TFilterClassGlyph::fcgBoth) {
        return false;
    }
    if (!NameContains(aClass.Name(), aFilter)) {
        return false;
    }
    // Class0 is not judged by the type of its primary glyph. It is listed under fgtAll alone, so
    // choosing marks, for instance, hides it even if its primary glyph is a mark.
    if (aIsClass0) {
        return aFilterGlyphType == TFilterGlyphType::fgtAll;
    }
    return PassesGlyphType(*primary, aFilterGlyphType);
}

// Three-way comparison: a negative result puts a before b, zero leaves the two equal.
int CompareEntries(TKernListBoxItem* const& a, TKernListBoxItem* const& b) {
    const TGlyphClass* classA = a->GlyphClass();
    const TGlyphClass* classB = b->GlyphClass();
    // Settles mixed pairs, so below this point both entries are of the same kind and one null test
    // on classA covers classB too.
    if ((classA != nullptr) != (classB != nullptr)) {
        return classA != nullptr ? -1 : 1;
    }
    if (classA != nullptr) {
        const int32_t indexA = classA->PrimaryGlyphIndex();
        const int32_t indexB = classB->PrimaryGlyphIndex();
        if (indexA != indexB) {
            return indexA < indexB ? -1 : 1;
        }
        // Classes that share a primary glyph are told apart by size, the larger first: counts of 5
        // and 2 return -1.
        const int32_t countA = classA->GlyphCount();
        const int32_t countB = classB->GlyphCount();
        return countA > countB ? -1 : (countA < countB ? 1 : 0);
    }
    const int32_t indexA = a->Glyph()->GlyphIndex();
    const int32_t indexB = b->Glyph()->GlyphIndex();
    return indexA < indexB ? -1 : (indexA > indexB ? 1 : 0);
}

} // namespace

std::u16string TKernListBoxItem::Name() const {
    if (fClass != nullptr) {
        return fClass->DisplayName();
    }
    // An entry constructed from a null pointer has neither class nor glyph and gives an empty
    // name.
    return fGlyph != nullptr ? fGlyph->fName : std::u16string();
}

void TKernListBoxView::BuildFromKerningSet(TFontContainer& aFontContainer, TOpenTypeFeatureSet& aFeatureSet,
                                           bool aAllowClass0, TFilterClassGlyph aFilterClassGlyph,
                                           TFilterGlyphType aFilterGlyphType, const std::u16string& aFilter) {
    Clear();
    // Holds the classes that really got an entry. It stays empty when the class pass is skipped,
    // and then no glyph is held back by the second pass.
    std::unordered_set<const TGlyphClass*> added;
    TGlyphClassList& classes = *aFeatureSet.GlyphClasses();

    if (aFilterClassGlyph != TFilterClassGlyph::fcgGlyphs) {
        auto tryAdd = [&](TGlyphClass* aClass, bool aIsClass0) {
            if (aClass != nullptr &&
                ClassPasses(*aClass, aIsClass0, aFilterClassGlyph, aFilterGlyphType, aFilter)) {
                // Recorded only after the tests have passed: a class that was filtered out must
                // not suppress the entry of its glyph.
                added.insert(aClass);
                Add(std::make_unique<TKernListBoxItem>(aClass));
            }
        };
        if (aAllowClass0) {
            tryAdd(classes.Class0(), true);
        }
        for (TGlyphClass* glyphClass : classes) {
            tryAdd(glyphClass, false);
        }
    }

    if (aFilterClassGlyph != TFilterClassGlyph::fcgClasses) {
        // The single-glyph class the feature set gives for a glyph is the first in list order, as the
        // class list's own look-up by glyph finds it; one walk of the list instead of one per glyph.
        std::unordered_map<const TGlyphContainer*, const TGlyphClass*> singleOf;
        for (const TGlyphClass* glyphClass : classes) {
            TGlyphContainer* primary = nullptr;
            if (glyphClass != nullptr && glyphClass->IsSingleClass() &&
                glyphClass->TryGetPrimaryGlyph(primary)) {
                // emplace leaves an existing key alone, so of two single-glyph classes with the
                // same primary glyph the earlier one stays. Assigning through operator[] would let
                // the last one win.
                singleOf.emplace(primary, glyphClass);
            }
        }
        for (int32_t i = 0; i < aFontContainer.Count(); ++i) {
            TGlyphContainer* glyph = aFontContainer.Items(i);
            const auto single = singleOf.find(glyph);
            // Both conditions are needed. If a glyph has a single-glyph class whose name failed
            // the text filter, the glyph can still be listed under its own name.
            if (single != singleOf.end() && added.contains(single->second)) {
                continue;
            }
            if (NameContains(glyph->fName, aFilter) && PassesGlyphType(*glyph, aFilterGlyphType)) {
                Add(std::make_unique<TKernListBoxItem>(glyph));
            }
        }
    }

    // The sort undoes the order of insertion; class0 too ends up where its primary glyph index
    // puts it among the classes.
    Sort(CompareEntries);
}

int32_t TKernListBoxView::IndexOfClass(const TGlyphClass* aClass) const {
    if (aClass == nullptr) {
        return -1;
    }
    TGlyphContainer* primary = nullptr;
    // primary stays null unless the class is a single one, and class entries have a null Glyph().
    // The flag keeps those two nulls from matching each other in the loop.
    const bool single = aClass->IsSingleClass() && aClass->TryGetPrimaryGlyph(primary);
    // Because classes sort before glyphs, an entry for the class itself is met before one for its
    // glyph.
    for (int32_t i = 0; i < Count(); ++i) {
        const TKernListBoxItem* item = Items(i);
        if (item->GlyphClass() == aClass || (single && item->Glyph() == primary)) {
            return i;
        }
    }
    return -1;
}

TKernListBoxItem* TKernListBoxView::ItemByClass(const TGlyphClass* aClass) const {
    // Glyph entries have a null class, so without this test a null argument would return the first
    // of them.
    if (aClass == nullptr) {
        return nullptr;
    }
    // Stricter than IndexOfClass: a single-glyph class that is represented by its glyph entry has
    // an index there but gives null here.
    for (TKernListBoxItem* item : *this) {
        if (item->GlyphClass() == aClass) {
            return item;
        }
    }
    return nullptr;
}

} // namespace qm
