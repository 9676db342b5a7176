/*
 * Checks which entries a kerning list shows, in which order, and how a class is found in it again.
 * The fixture fills a font with glyph types and classes, and its Build rebuilds one view from the
 * font's feature set and returns the entry names in display order. The first test compares those
 * names for many filter combinations. The second looks classes up by the pointers the fixture
 * kept, so its answers depend on the filters of the latest Build.
 */
#include "ui/fonttools/kerning/kern_list_box_view.h"

#include "fontdata/kinds/font_data_enums.h"
#include "layout/model/glyph_class_test_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::TGlyphClassTestFont;

// Glyphs A Aring a aring B f_i acute (indexes 0..6). Classes in list order: @caps {A B}, the
// single-glyph class of Aring, @capsA {A}, @lower {a aring}, @empty {}; class0 holds B.
struct KernFont {
    // The order of the names fixes the glyph indexes, and the expected lists below rest on those
    // indexes.
    KernFont() : Font({u"A", u"Aring", u"a", u"aring", u"B", u"f_i", u"acute"}) {
        for (const char16_t* name : {u"A", u"Aring", u"a", u"aring", u"B"}) {
            Font.Glyph(name)->SetOTType(TGlyphOpenTypeType::gotBase);
        }
        Font.Glyph(u"f_i")->SetOTType(TGlyphOpenTypeType::gotLigature);
        Font.Glyph(u"acute")->SetOTType(TGlyphOpenTypeType::gotMark);
        Caps = Font.ListedClass(u"caps", {u"A", u"B"});
        // The source, not the number of glyphs, makes this a single-glyph class: @capsA also holds
        // one glyph but is listed as an ordinary class. The entry appears as Aring, without the
        // underscore.
        SingleAring = Font.ListedClass(u"_Aring", {u"Aring"}, TGlyphClassSource::gcsSingle);
        CapsA = Font.ListedClass(u"capsA", {u"A"});
        Font.ListedClass(u"lower", {u"a", u"aring"});
        Font.ListedClass(u"empty", {});
        // B has index 4, which puts @class0 behind @lower, whose first glyph a has index 2.
        Font.Class0()->AddGlyphByID(Font.Glyph(u"B")->GlyphIndex());
    }
    std::vector<std::u16string> Build(bool aAllowClass0, TFilterClassGlyph aKinds, TFilterGlyphType aType,
                                      const std::u16string& aFilter) {
        View.BuildFromKerningSet(Font.Font, *Font.FeatureSet, aAllowClass0, aKinds, aType, aFilter);
        std::vector<std::u16string> names;
        for (const TKernListBoxItem* item : View) {
            names.push_back(item->Name());
        }
        return names;
    }

    // Declared before the view, so the font outlives the view's items, which hand out pointers to
    // its classes.
    TGlyphClassTestFont Font;
    TGlyphClass* Caps = nullptr;
    TGlyphClass* SingleAring = nullptr;
    TGlyphClass* CapsA = nullptr;
    TKernListBoxView View;
};

TEST(KernListBoxView, BuildsFilteredSortedEntries) {
    using K = TFilterClassGlyph;
    using T = TFilterGlyphType;
    struct Case {
        const char* what;
        bool allowClass0;
        K kinds;
        T type;
        // A match may lie anywhere in the name: "ring" finds both Aring and aring.
        std::u16string filter;
        std::vector<std::u16string> expected;
    };
    // In the first row classes come before glyphs, each group by index: @caps and @capsA both
    // start at 0 and the larger wins, Aring follows with 1 and @lower with 2; then come the glyphs
    // A 0, a 2, aring 3, B 4, f_i 5 and acute 6.
    const std::vector<Case> cases = {
        {"both: a glyph with its own single-glyph class is listed once, as that class; the empty class "
         "never; equal first glyphs put the larger class first",
         false,
         K::fcgBoth,
         T::fgtAll,
         u"",
         {u"@caps", u"@capsA", u"Aring", u"@lower", u"A", u"a", u"aring", u"B", u"f_i", u"acute"}},
        {"classes: no single-glyph classes",
         false,
         K::fcgClasses,
         T::fgtAll,
         u"",
         {u"@caps", u"@capsA", u"@lower"}},
        {"glyphs: every glyph, Aring as a glyph",
         false,
         K::fcgGlyphs,
         T::fgtAll,
         u"",
         {u"A", u"Aring", u"a", u"aring", u"B", u"f_i", u"acute"}},
        {"the name filter is case-sensitive",
         false,
         K::fcgBoth,
         T::fgtAll,
         u"A",
         {u"@capsA", u"Aring", u"A"}},
        {"glyphs filtered by name", false, K::fcgGlyphs, T::fgtAll, u"ring", {u"Aring", u"aring"}},
        {"class0 allowed under fgtAll, sorted by its first glyph",
         true,
         K::fcgClasses,
         T::fgtAll,
         u"",
         {u"@caps", u"@capsA", u"@lower", u"@class0"}},
        {"class0 allowed but not under another glyph type",
         true,
         K::fcgClasses,
         T::fgtBase,
         u"",
         {u"@caps", u"@capsA", u"@lower"}},
        {"class0 not allowed", false, K::fcgClasses, T::fgtAll, u"class", {}},
        {"class0 passes the name filter too", true, K::fcgBoth, T::fgtAll, u"class", {u"@class0"}},
        {"marks", true, K::fcgBoth, T::fgtMark, u"", {u"acute"}},
        {"ligatures", false, K::fcgGlyphs, T::fgtLigature, u"", {u"f_i"}},
        {"unassigned: none", false, K::fcgBoth, T::fgtUnassigned, u"", {}},
        {"components: none", false, K::fcgBoth, T::fgtComponent, u"", {}},
    };
    // One view serves all the rows, so a build that kept entries of the previous row would fail
    // the next comparison.
    KernFont font;
    for (const Case& c : cases) {
        EXPECT_EQ(font.Build(c.allowClass0, c.kinds, c.type, c.filter), c.expected) << c.what;
    }
}

TEST(KernListBoxView, IndexOfClassFallsBackToTheGlyphOfASingleGlyphClass) {
    KernFont font;
    font.Build(false, TFilterClassGlyph::fcgGlyphs, TFilterGlyphType::fgtAll, u"");
    // This list holds glyphs alone, so the 1 is the position of the glyph Aring. @caps has no
    // single glyph to fall back on and gives -1.
    EXPECT_EQ(font.View.IndexOfClass(font.SingleAring), 1);
    EXPECT_EQ(font.View.IndexOfClass(font.Caps), -1);
    EXPECT_EQ(font.View.IndexOfClass(nullptr), -1);
    // ItemByClass has no such fallback: it wants an entry made for the class itself.
    EXPECT_EQ(font.View.ItemByClass(font.SingleAring), nullptr);

    font.Build(false, TFilterClassGlyph::fcgBoth, TFilterGlyphType::fgtAll, u"");
    // The list now begins @caps, @capsA, Aring, so the class is found at 2 through its own entry.
    EXPECT_EQ(font.View.IndexOfClass(font.SingleAring), 2);
    EXPECT_EQ(font.View.IndexOfClass(font.CapsA), 1);
    // An ASSERT, because the next line dereferences the item.
    ASSERT_NE(font.View.ItemByClass(font.Caps), nullptr);
    EXPECT_EQ(font.View.ItemByClass(font.Caps)->GlyphClass(), font.Caps);
    EXPECT_EQ(font.View.ItemByClass(nullptr), nullptr);
}

} // namespace
} // namespace qm
